#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// A page's or dialog's controls by their object names (resource numbers), as a person finds
// them by where they are, whether the test holds the page by pointer, object or unique_ptr.
namespace PageControls {

inline const QWidget *widgetOf(const QWidget *page) { return page; }
inline const QWidget *widgetOf(const QWidget &page) { return &page; }
template<class T>
const QWidget *widgetOf(const std::unique_ptr<T> &page)
{
    return page.get();
}

template<class T = QWidget, class P>
T *control(const P &page, int id)
{
    return widgetOf(page)->template findChild<T *>(QString::number(id));
}
template<class T = QWidget, class P>
T *control(const P &page, const char *name)
{
    return widgetOf(page)->template findChild<T *>(QString::fromLatin1(name));
}

} // namespace PageControls

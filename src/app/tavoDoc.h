#pragma once

#include <QObject>
#include <QString>

// The document of the single-document window: it holds no data; only its title shows.
class CTavoDoc : public QObject
{
    Q_OBJECT

public:
    explicit CTavoDoc(QObject *parent = nullptr);

    QString title() const { return m_strTitle; }

private:
    QString m_strTitle;
};

#pragma once

#include <QString>
#include <QTabWidget>

#include <array>

class QScrollArea;

// The tab control of the main view: up to 16 pages, each with its caption and dialog
// number. It does not own the pages (the view does).
class CTabSheet : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPages = 16;

    explicit CTabSheet(QWidget *parent = nullptr);

    // False, and nothing changes, when 16 pages are already registered.
    bool AddPage(const QString &title, QWidget *page, int idd);
    // Puts every registered page under its tab; page 0 is shown.
    void Show();
    // Shows page i and selects its tab; returns the page shown before, or -1 (and changes
    // nothing) when i is outside the registered pages. Sends no selection change.
    int SelectPage(int index);

    int pageCount() const { return m_nNumOfPages; }
    int currentPage() const { return m_nCurrentPage; }
    QWidget *page(int index) const;
    // The scroll area that holds page index under its tab (after Show).
    QScrollArea *scrollArea(int index) const;
    int pageId(int index) const;

signals:
    // The person picked another tab (mouse or keyboard); never sent by SelectPage.
    void selectionChanged();

private:
    std::array<QString, kMaxPages> m_Title;
    std::array<QWidget *, kMaxPages> m_pPages{};
    std::array<int, kMaxPages> m_IDD{};
    int m_nNumOfPages = 0;
    int m_nCurrentPage = 0;
    bool m_bSelecting = false;
};

/*
 * Builds the job's title and view; the destructor stands here, where CPrintView is a complete type
 * for unique_ptr to delete.
 */
#include "PrintFrame.h"

#include "PrintView.h"

CPrintFrame::CPrintFrame(const QString &title)
    : m_strTitle(title)
    , m_pView(std::make_unique<CPrintView>(this))
{
}

CPrintFrame::~CPrintFrame() = default;

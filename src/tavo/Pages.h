#pragma once

#include "tavoView.h"

// The program's assembly: which page stands under each tab of the main view, and the
// references the pages hold to one another.
namespace Pages {

CTavoView::PageFactory factory();

} // namespace Pages

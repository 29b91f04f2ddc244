#include "SalesStats.h"
#include "StatsList.h"

// The further lists of the statistics page, in the order of their buttons; a new list is
// one more line here.
std::vector<std::unique_ptr<CStatsList>> makeStatsLists(QWidget *parent)
{
    std::vector<std::unique_ptr<CStatsList>> lists;
    lists.push_back(std::make_unique<CDishStats>(parent));
    lists.push_back(std::make_unique<CHourStats>(parent));
    lists.push_back(std::make_unique<CClerkStats>(parent));
    return lists;
}

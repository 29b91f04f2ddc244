#pragma once

// Row layout of 项目表 and 单价表, which tavo, update and tavo-books all judge a file by.
// Rows are found by position, so a file of another layout puts names and prices in the
// wrong slots. The earlier layout lacks the second extra-dish group; update appends it.
namespace RowLayout {

constexpr int kNameRows = 4;
constexpr int kPriceRows = 3;
constexpr int kEarlierNameRows = 3;
constexpr int kEarlierPriceRows = 2;

// The layout this version reads.
constexpr bool isCurrent(int nameRows, int priceRows)
{
    return nameRows == kNameRows && priceRows == kPriceRows;
}

// Each table has the earlier or the current layout: update can bring the file up to date
// (a file already current has nothing to upgrade).
constexpr bool isUpgradable(int nameRows, int priceRows)
{
    const bool names = nameRows == kEarlierNameRows || nameRows == kNameRows;
    const bool prices = priceRows == kEarlierPriceRows || priceRows == kPriceRows;
    return names && prices;
}

// Fewer rows than even the earlier layout had.
constexpr bool isShort(int nameRows, int priceRows)
{
    return nameRows < kEarlierNameRows || priceRows < kEarlierPriceRows;
}

} // namespace RowLayout

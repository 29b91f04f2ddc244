#pragma once

class CADDdlg;

// "交班" on the ordering page: the current clerk hands the till over (F12).
namespace ShiftButton {

void Add(CADDdlg *ordering);

} // namespace ShiftButton

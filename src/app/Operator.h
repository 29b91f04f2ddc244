#pragma once

#include <QString>

// The user admitted at start-up, as typed: empty until start-up sets it, then fixed for the
// run. Whether that user is the administrator is deliberately not kept.
namespace Operator {

QString current();
// Only start-up calls this.
void set(const QString &account);

} // namespace Operator

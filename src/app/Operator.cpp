/*
 * Keeps one account text for the whole process in a function-local static.
 */
#include "Operator.h"

namespace Operator {

namespace {
QString &value()
{
    static QString account;
    return account;
}
} // namespace

QString current() { return value(); }
void set(const QString &account) { value() = account; }

} // namespace Operator

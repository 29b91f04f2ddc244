#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Date-times as the books keep them: text "yyyy-MM-dd HH:mm:ss" in the file, a timestamp on
// the server. Earlier files may lack the seconds.
namespace StoredTime {

// The stored text of a time; empty for an invalid one.
QString format(const QDateTime &time);
// A stored text with or without its seconds (anything after them is passed over); an
// invalid time for anything else.
QDateTime parse(const QString &text);
// A time as either engine gives it back, to the second.
QDateTime read(const QVariant &value);

} // namespace StoredTime

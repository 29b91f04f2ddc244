/*
 * Looks up CUPS queues, reports why one would not print, and hands it jobs. Each query takes a
 * fresh snapshot of CUPS, either the whole destination list or one destination with its
 * capabilities, and copies what it needs into Qt values before the snapshot is freed. Nothing is
 * cached between calls. The functions that return a QString message use empty for success;
 * otherwise they return a Chinese sentence, often with CUPS's or the printer's own words in
 * brackets. CUPS keeps only its latest error, so that text has to be read before another request
 * replaces it.
 */
#include "Cups.h"

#include <cups/cups.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace Cups {

namespace {

// The destinations as CUPS lists them, freed on leaving.
class Dests
{
public:
    Dests() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
    ~Dests() { cupsFreeDests(m_count, m_dests); }
    // A copy would free the same array a second time.
    Dests(const Dests &) = delete;
    Dests &operator=(const Dests &) = delete;

    // The result points into this object's array, so it must not outlive it; null when no queue
    // has that name.
    cups_dest_t *find(const QString &queue) const
    {
        const QByteArray name = queue.toUtf8();
        return cupsGetDest(name.constData(), nullptr, m_count, m_dests);
    }
    cups_dest_t *defaultDest() const { return cupsGetDest(nullptr, nullptr, m_count, m_dests); }
    int count() const { return m_count; }
    cups_dest_t *at(int i) const { return m_dests + i; }

private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
};

// An option the destination lacks gives a null string, so comparing it with a literal is simply
// false.
QString option(const cups_dest_t *dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

QString lastError() { return QString::fromUtf8(cupsLastErrorString()); }

// The destination and what it supports, freed on leaving.
class DestInfo
{
public:
    // m_info is built from m_dest, so m_dest has to stay declared first. Without a destination the
    // capabilities are not asked for.
    explicit DestInfo(const QString &queue)
        : m_dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr))
        , m_info(m_dest ? cupsCopyDestInfo(CUPS_HTTP_DEFAULT, m_dest) : nullptr)
    {
    }
    ~DestInfo()
    {
        cupsFreeDestInfo(m_info);
        cupsFreeDests(m_dest ? 1 : 0, m_dest);
    }
    DestInfo(const DestInfo &) = delete;
    DestInfo &operator=(const DestInfo &) = delete;

    cups_dest_t *dest() const { return m_dest; }
    cups_dinfo_t *info() const { return m_info; }
    bool valid() const { return m_dest && m_info; }

private:
    cups_dest_t *m_dest;
    cups_dinfo_t *m_info;
};

// CUPS gives sizes and edges in hundredths of a millimetre.
Media mediaOf(const cups_size_t &size)
{
    // A4 arrives as 21000 by 29700 and becomes 210 by 297 mm. QMarginsF takes left, top, right,
    // bottom.
    return Media{QString::fromUtf8(size.media), QSizeF(size.width / 100.0, size.length / 100.0),
                 QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0)};
}

// Judges the latest CUPS call, so ask before making another request.
bool unreachable()
{
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// What the printer's state says in words ("paper out"), asked of CUPS: the destination
// list does not carry it.
QString stateMessage(const cups_dest_t *dest)
{
    const char *uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    if (!uri)
        return QString();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    // cupsDoRequest frees the request itself; only the response is ours to delete, once the
    // message has been copied out of it.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString message;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            message = QString::fromUtf8(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return message;
}

// "打印机已停止" with the note "paper out" gives "打印机已停止（paper out）". Both go in by one arg call, so a
// "%1" inside the note is not replaced.
QString withNote(const QString &what, const QString &note)
{
    return note.isEmpty() ? what : u"%1（%2）"_s.arg(what, note);
}

} // namespace

QString defaultQueue()
{
    const Dests dests;
    const cups_dest_t *dest = dests.defaultDest();
    return dest ? QString::fromUtf8(dest->name) : QString();
}

QStringList queues()
{
    const Dests dests;
    QStringList names;
    // An instance is a saved set of options under the same queue name; listing it would repeat the
    // name.
    for (int i = 0; i < dests.count(); ++i)
        if (!dests.at(i)->instance)
            names << QString::fromUtf8(dests.at(i)->name);
    return names;
}

std::optional<Media> defaultMedia(const QString &queue)
{
    const DestInfo d(queue);
    if (!d.valid())
        return std::nullopt;
    // cupsGetDestMediaDefault reads only a media option set for the queue; without one it
    // starts from US letter, not from the printer's media-default. Nor does
    // cupsGetDestMediaByName hold to the name: for a driver's custom_80.08x297.04mm beside a
    // 58 mm roll it gives the 58 mm roll. So the paper is looked up in the list.
    QByteArray name = cupsGetOption("media", d.dest()->num_options, d.dest()->options);
    if (name.isEmpty()) {
        if (ipp_attribute_t *a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, d.dest(), d.info(), "media"))
            name = ippGetString(a, 0, nullptr);
    }
    cups_size_t size;
    if (!name.isEmpty()) {
        const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d.dest(), d.info(), 0);
        QList<cups_size_t> list;
        for (int i = 0; i < count; ++i)
            if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d.dest(), d.info(), i, 0, &size))
                list << size;
        // The whole list is tried by exact name first, so a paper of nearly the same size cannot
        // win over the one named.
        for (const cups_size_t &m : list)
            if (name == m.media)
                return mediaOf(m);
        // Named otherwise in the list: the paper of its size, to the tenth of a millimetre.
        if (const pwg_media_t *pwg = pwgMediaForPWG(name.constData())) {
            // Units are hundredths of a millimetre, so 10 is 0.1 mm: a width of 8008 matches 8000
            // but not 5800.
            for (const cups_size_t &m : list)
                if (std::abs(m.width - pwg->width) <= 10 && std::abs(m.length - pwg->length) <= 10)
                    return mediaOf(m);
        }
    }
    // Reached when there is no default name, or the list has no paper of that name or size.
    if (!cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d.dest(), d.info(), 0, &size))
        return std::nullopt;
    return mediaOf(size);
}

QList<Media> media(const QString &queue)
{
    const DestInfo d(queue);
    QList<Media> out;
    if (!d.valid())
        return out;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d.dest(), d.info(), 0);
    for (int i = 0; i < count; ++i) {
        cups_size_t size;
        // A size that cannot be read is skipped, so the result may be shorter than count.
        if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d.dest(), d.info(), i, 0, &size))
            out << mediaOf(size);
    }
    return out;
}

bool isRaw(const QString &queue)
{
    const Dests dests;
    const cups_dest_t *dest = dests.find(queue);
    // What lpadmin -m raw, or a queue made without a driver, reports as its model.
    return dest && option(dest, "printer-make-and-model") == u"Local Raw Printer"_s;
}

QString problem(const QString &queue)
{
    const Dests dests;
    const cups_dest_t *dest = dests.find(queue);
    if (!dest) {
        // An empty list alone could also mean that no printer is set up; the last status tells the
        // two apart.
        if (dests.count() == 0 && unreachable())
            return withNote(u"连不上打印服务 CUPS"_s, lastError());
        return u"CUPS 中没有这台打印机"_s;
    }
    // IPP printer-state 5: stopped, jobs wait and nothing prints.
    if (option(dest, "printer-state") == u"5"_s)
        return withNote(u"打印机已停止"_s, stateMessage(dest));
    // Checked after the stopped state, so a queue that is both is reported as stopped.
    if (option(dest, "printer-is-accepting-jobs") == u"false"_s)
        return withNote(u"打印机不接受打印任务"_s, stateMessage(dest));
    return QString();
}

QString submitFile(const QString &queue, const QString &path, const QString &title, const Options &options)
{
    int count = 0;
    cups_option_t *list = nullptr;
    // cupsAddOption copies both strings and may move the array, hence the new count and &list each
    // time.
    for (const auto &[name, value] : options)
        count = cupsAddOption(name.constData(), value.constData(), count, &list);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), path.toLocal8Bit().constData(),
                                   title.toUtf8().constData(), count, list);
    cupsFreeOptions(count, list);
    return job > 0 ? QString() : withNote(u"打印任务没能排进队列"_s, lastError());
}

QString submitRaw(const QString &queue, const QByteArray &bytes, const QString &title)
{
    const QByteArray name = queue.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job <= 0)
        return withNote(u"打印机打不开"_s, lastError());
    // The final 1 marks this as the job's last document. If the start fails, no bytes are sent.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, "receipt", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        // Kept now, because finishing and cancelling below overwrite CUPS's last error.
        const QString error = lastError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        // The job already exists, so it is cancelled rather than left with partial data.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return withNote(u"数据没能送到打印机"_s, error);
    }
    // Only here does the server answer for the whole document; bytes written without error are not
    // yet an accepted job.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return withNote(u"打印任务没能排进队列"_s, lastError());
    return QString();
}

} // namespace Cups

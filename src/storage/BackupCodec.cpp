/*
 * Turns a plain database file into a zstd one and back, and proves that a compressed file is whole
 * or equal to its source. Decompressing, verifying and comparing share one streaming loop and
 * differ only in the callback that receives the chunks. Compressing writes a small frame with row
 * counts first, then the data with its size and checksum, which that loop later relies on. Errors
 * travel as text, and an empty string means success.
 */
#include "Backup.h"

#include "BackupInternal.h"

#include <QFile>

#include <zstd.h>

#include <cstring>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Backup {

namespace {

// Streams a zstd file through f(chunk) as it decompresses; empty on success.
template<class F>
QString decompressStream(const QString &from, F f)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return u"备份文件无法读取"_s;
    ZSTD_DCtx *dctx = ZSTD_createDCtx();
    std::vector<char> inBuf(ZSTD_DStreamInSize()), outBuf(ZSTD_DStreamOutSize());
    QString error;
    // Holds zstd's latest return value: 0 once a frame is fully decoded and flushed, otherwise
    // more input is expected. A file cut inside a frame therefore ends with a non-zero value and
    // is reported as incomplete.
    size_t last = 0;
    bool any = false;
    for (;;) {
        const qint64 got = in.read(inBuf.data(), qint64(inBuf.size()));
        if (got < 0) {
            error = u"备份文件无法读取"_s;
            break;
        }
        if (got == 0)
            break;
        any = true;
        ZSTD_inBuffer input{inBuf.data(), size_t(got), 0};
        // One chunk of input can expand to several output buffers, so the callback may run many
        // times per read.
        while (input.pos < input.size) {
            ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
            last = ZSTD_decompressStream(dctx, &output, &input);
            if (ZSTD_isError(last)) {
                error = u"备份文件已损坏（%1）"_s.arg(QString::fromUtf8(ZSTD_getErrorName(last)));
                break;
            }
            if (output.pos && !f(outBuf.data(), output.pos)) {
                error = u"解压后的备份无法写入"_s;
                break;
            }
        }
        if (!error.isEmpty())
            break;
    }
    ZSTD_freeDCtx(dctx);
    if (error.isEmpty() && (!any || last != 0))
        error = u"备份文件不完整"_s;
    return error;
}

} // namespace

QString compareWithDecompressed(const QString &compressed, const QString &plain)
{
    QFile reference(plain);
    if (!reference.open(QIODevice::ReadOnly))
        return u"备份文件无法读取"_s;
    QByteArray expected;
    bool same = true;
    QString error = decompressStream(compressed, [&](const char *data, size_t size) {
        expected = reference.read(qint64(size));
        if (expected.size() != qint64(size) || memcmp(expected.constData(), data, size) != 0)
            same = false;
        // Goes on after a mismatch, so that a decompression error further on is reported in
        // preference to a plain difference.
        return true;
    });
    // The end check catches a reference that is longer: with 100 plain bytes and 90 decompressed
    // ones, every chunk matches but 10 bytes remain.
    if (error.isEmpty() && (!same || !reference.atEnd()))
        error = u"压缩后的备份与账本不一致"_s;
    return error;
}

QString verify(const QString &file)
{
    if (!isCompressed(file))
        return {};
    return decompressStream(file, [](const char *, size_t) { return true; });
}

bool isCompressed(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    return startsWithSkippable(head) || head.startsWith(QByteArray("\x28\xb5\x2f\xfd", 4));
}

QString compressFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        return u"账本副本无法读取"_s;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"备份文件无法写入"_s;
    // The counts the backup list shows, so that it need not decompress every copy.
    QByteArray meta;
    for (const QString &table : {u"主体表"_s, u"支出表"_s})
        meta += (table + u'=' + QString::number(countRows(from, table)) + u'\n').toUtf8();
    // Frame header: magic, then payload length, both little-endian as zstd requires. The magic
    // 0x184D2A5A becomes 5A 2A 4D 18, and a payload of 25 bytes gives 19 00 00 00.
    QByteArray frame(8, '\0');
    for (int i = 0; i < 4; ++i) {
        frame[i] = char((kSkippableMagic >> (8 * i)) & 0xff);
        frame[4 + i] = char((quint32(meta.size()) >> (8 * i)) & 0xff);
    }
    if (out.write(frame + meta) != frame.size() + meta.size())
        return u"备份文件无法写入"_s;

    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kZstdLevel);
    // A damaged copy is told by its checksum, not restored as wrong pages.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    // zstd fails at the end if the bytes fed differ from this size.
    ZSTD_CCtx_setPledgedSrcSize(cctx, quint64(in.size()));
    std::vector<char> inBuf(ZSTD_CStreamInSize()), outBuf(ZSTD_CStreamOutSize());
    QString error;
    for (bool last = false; !last && error.isEmpty();) {
        const qint64 got = in.read(inBuf.data(), qint64(inBuf.size()));
        if (got < 0) {
            error = u"账本副本无法读取"_s;
            break;
        }
        // A short read marks the end. A file filling exactly two buffers gets a third read of 0
        // bytes, which still closes the frame.
        last = got < qint64(inBuf.size());
        const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
        ZSTD_inBuffer input{inBuf.data(), size_t(got), 0};
        for (bool finished = false; !finished;) {
            ZSTD_outBuffer output{outBuf.data(), outBuf.size(), 0};
            const size_t remaining = ZSTD_compressStream2(cctx, &output, &input, mode);
            if (ZSTD_isError(remaining)) {
                error = QString::fromUtf8(ZSTD_getErrorName(remaining));
                break;
            }
            if (out.write(outBuf.data(), qint64(output.pos)) != qint64(output.pos)) {
                error = u"备份文件无法写入"_s;
                break;
            }
            // The last chunk repeats until zstd has flushed everything; earlier ones only until
            // their input is consumed.
            finished = last ? remaining == 0 : input.pos == input.size;
        }
    }
    ZSTD_freeCCtx(cctx);
    if (error.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
        error = u"备份文件无法写入"_s;
    return error;
}

QString decompressFile(const QString &from, const QString &to)
{
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return u"无法建立解压文件"_s;
    QString error = decompressStream(from, [&](const char *data, size_t size) {
        return out.write(data, qint64(size)) == qint64(size);
    });
    // flush() empties Qt's buffer into the system and fsync() forces it to disk, so success means
    // the data is stored. On failure the partial target stays in place.
    if (error.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
        error = u"解压后的备份无法写入"_s;
    return error;
}

} // namespace Backup

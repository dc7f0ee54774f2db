// Texts written as the XML export writes them must read back as the import reads them: the same
// texts, with line breaks as XML reads them (LF) and without the characters XML 1.0 forbids.
#include "FuzzInput.h"

#include "XmlError.h"
#include "XmlFormat.h"
#include "XmlReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Brings a text into the form the reader returns: CR LF and then any lone CR become LF, and U+FFFE
// and U+FFFF are dropped. For example, "a\r\r\nb" becomes "a\n\nb". CR LF must be replaced first,
// or it would turn into two LFs.
QString asRead(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.removeIf([](QChar c) { return c.unicode() == 0xFFFE || c.unicode() == 0xFFFF; });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const Tags[] = {"name", "nose", "comment", "url", "distillery", "color"};
    // Only as many fields as there are values get set; the rest keep what a new XmlRecord holds
    // and are compared just the same.
    const QStringList values = FuzzValues(data, size, 0, 6);
    exchange::XmlRecord record;
    // The order matches Tags: lookups[1] is read back as <distillery> and lookups[6] as <color>.
    QString *const texts[] = {&record.name, &record.nose,       &record.comment,
                              &record.url,  &record.lookups[1], &record.lookups[6]};
    for (qsizetype i = 0; i < values.size(); ++i)
        *texts[i] = values[i];

    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    exchange::XmlWriter writer(out);
    writer.begin();
    writer.write(record);
    // With two copies, a value that spills into the next element or record shows up as a mismatch
    // or a wrong record count.
    writer.write(record);
    writer.end();
    out.close();

    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    int records = 0;
    try {
        exchange::XmlWhiskyReader reader(in);
        exchange::XmlWhisky whisky;
        while (reader.next(whisky)) {
            ++records;
            for (int i = 0; i < 6; ++i) {
                const QString back = whisky.first(QLatin1StringView(Tags[i]));
                // Both sides go through asRead, because the reader returns line breaks as XML
                // parsing normalised them.
                if (asRead(back) != asRead(*texts[i])) {
                    std::fprintf(stderr, "<%s> read back as \"%s\"\n", Tags[i], qPrintable(back));
                    std::abort();
                }
            }
        }
    } catch (const exchange::XmlError &e) {
        // Any XmlError on a file its own writer made counts as a failure.
        std::fprintf(stderr, "its own file refused: %s\n", qPrintable(e.message()));
        std::abort();
    }
    if (records != 2)
        std::abort();
    return 0;
}

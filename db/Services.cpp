/*
 * Runs the engine's backup, restore and validation utilities inside this process through its
 * service manager. Each public call hands run a lambda that writes its action into the start
 * block. run then attaches, starts the action and drains the output line by line, answering the
 * engine's requests for input when a source is given. Lines holding "ERROR:" are collected and
 * thrown together as one DbError once the output has ended. Restore feeds the backup file as that
 * input and requires the engine's closing line.
 */
#include "Services.h"

#include "Engine.h"

#include <QFile>
#include <ibase.h>
#include <memory>

using namespace Firebird;

namespace db::services {

namespace {

using Builder = std::unique_ptr<IXpbBuilder, engine::Disposer<IXpbBuilder>>;

// Detaching may throw; the handle is then only released, so the deleter lets no exception out of
// its noexcept call.
struct ServiceCloser {
    void operator()(IService *s) const noexcept
    {
        engine::Status status;
        try {
            s->detach(status.get());
        } catch (const FbException &) {
            s->release();
        }
    }
};
using ServiceHandle = std::unique_ptr<IService, ServiceCloser>;

ServiceHandle attachManager(engine::Status &status, const Credentials &c)
{
    Builder spb(engine::util()->getXpbBuilder(status.get(), IXpbBuilder::SPB_ATTACH, nullptr, 0));
    const QByteArray user = c.user.toUtf8();
    const QByteArray password = c.password.toUtf8();
    // An empty user name or password is left out of the block rather than sent as an empty string.
    if (!user.isEmpty())
        spb->insertString(status.get(), isc_spb_user_name, user.constData());
    if (!password.isEmpty())
        spb->insertString(status.get(), isc_spb_password, password.constData());
    IProvider *provider = engine::master()->getDispatcher();
    // Releases the dispatcher on every way out of this function, including when the attach throws.
    struct ProviderRelease {
        IProvider *p;
        ~ProviderRelease() { p->release(); }
    } release{provider};
    return ServiceHandle(provider->attachServiceManager(status.get(), "service_mgr",
                                                        spb->getBufferLength(status.get()),
                                                        spb->getBuffer(status.get())));
}

// Feeds a service that reads its input from us; an empty answer means the input has ended.
using InputSource = std::function<QByteArray(unsigned maximum)>;

// Reads the service's output a line at a time until it ends, answering each request for input
// from `input`. Lines that report an error are collected: the engine does not raise every
// failure of a utility from the query itself.
QStringList drain(engine::Status &status, IService *service,
                  const std::function<void(const QString &)> &take, const InputSource &input)
{
    // With an input source, each query also asks how many input bytes the engine wants, next to
    // the output line.
    static const unsigned char receiveWithInput[] = {isc_info_svc_stdin, isc_info_svc_line};
    static const unsigned char receive[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(32 * 1024);
    std::vector<unsigned char> send;
    QStringList errors;
    // Bytes the engine asked for in the last reply; zero means the next query sends nothing.
    unsigned wanted = 0;
    for (bool more = true; more;) {
        send.clear();
        if (wanted > 0) {
            // Without input, an empty answer still tells the engine that nothing more comes.
            const QByteArray chunk = input ? input(std::min(wanted, 60000u)) : QByteArray();
            send.push_back(isc_info_svc_line);
            // Low byte first: a 300-byte chunk is sent as 0x2C, then 0x01.
            send.push_back(uchar(chunk.size() & 0xff));
            send.push_back(uchar(chunk.size() >> 8));
            send.insert(send.end(), chunk.begin(), chunk.end());
            send.push_back(isc_info_end);
        }
        service->query(status.get(), unsigned(send.size()), send.empty() ? nullptr : send.data(),
                       input ? sizeof receiveWithInput : sizeof receive,
                       input ? receiveWithInput : receive, unsigned(buffer.size()), buffer.data());
        // Another query follows only when this reply holds a non-empty line, a request for input,
        // or a marker saying output is still pending.
        more = false;
        wanted = 0;
        const unsigned char *p = buffer.data();
        const unsigned char *const end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_line) {
                // A length or count cut off at the buffer's end stops the reading of this reply.
                if (end - p < 2)
                    break;
                const unsigned length = unsigned(isc_portable_integer(p, 2));
                p += 2;
                if (length > unsigned(end - p))
                    break;
                if (length > 0) {
                    const QString line =
                        QString::fromUtf8(reinterpret_cast<const char *>(p), int(length));
                    // A line such as "backup ERROR: no file" keeps "no file"; the whole line still
                    // goes to take.
                    if (const qsizetype at = line.indexOf(QLatin1String("ERROR:")); at >= 0)
                        errors << line.mid(at + 6).trimmed();
                    take(line);
                    more = true;
                }
                p += length;
            } else if (tag == isc_info_svc_stdin) {
                if (end - p < 4)
                    break;
                // A four-byte count of the input bytes the engine wants with the next query.
                wanted = unsigned(isc_portable_integer(p, 4));
                p += 4;
                if (wanted > 0)
                    more = true;
            } else if (tag == isc_info_truncated || tag == isc_info_svc_timeout ||
                       tag == isc_info_data_not_ready) {
                more = true;
            } else {
                // An unknown tag ends the reading of this reply; the flags set so far decide
                // whether to query again.
                break;
            }
        }
    }
    return errors;
}

void run(const Credentials &credentials,
         const std::function<void(engine::Status &, IXpbBuilder *)> &fill,
         const std::function<void(const QString &)> &take, const InputSource &input = {})
{
    engine::Status status;
    const engine::ThreadIds before = engine::processThreads();
    // Noted also when the action fails: its thread may still be ending.
    struct NoteThreads {
        const engine::ThreadIds &before;
        ~NoteThreads() { engine::noteEngineThreads(before); }
    } note{before};
    try {
        ServiceHandle service = attachManager(status, credentials);
        Builder spb(
            engine::util()->getXpbBuilder(status.get(), IXpbBuilder::SPB_START, nullptr, 0));
        // The action's lambda writes its tag and parameters into the start block before the
        // service starts.
        fill(status, spb.get());
        service->start(status.get(), spb->getBufferLength(status.get()),
                       spb->getBuffer(status.get()));
        const QStringList errors = drain(status, service.get(), take, input);
        // This is checked after the output has ended, so every error line of the run goes into one
        // message, joined by newlines.
        if (!errors.isEmpty())
            throw DbError(errors.join(u'\n'));
    } catch (const FbException &e) {
        // Engine exceptions from the attach, start or query become the error type callers receive.
        throw engine::toError(e);
    }
}

// The path in the platform's file-name encoding, as QFile::encodeName gives it.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

} // namespace

void Backup(const QString &database, const QString &backupFile, const Credentials &credentials,
            const ServiceLines &lines)
{
    // These are held in this scope for the whole run, because the start block is filled from their
    // constData pointers.
    const QByteArray db = native(database);
    const QByteArray file = native(backupFile);
    run(
        credentials,
        [&](engine::Status &status, IXpbBuilder *spb) {
            spb->insertTag(status.get(), isc_action_svc_backup);
            spb->insertString(status.get(), isc_spb_dbname, db.constData());
            spb->insertString(status.get(), isc_spb_bkp_file, file.constData());
            spb->insertTag(status.get(), isc_spb_verbose);
        },
        [&](const QString &line) {
            if (lines)
                lines(line);
        });
}

void Restore(const QString &backupFile, const QString &database, const Credentials &credentials,
             const ServiceLines &lines)
{
    // The backup is handed to the engine through its input: a file that ends early then fails
    // at once, where a named file would make the engine ask a terminal for the next volume.
    QFile source(backupFile);
    // This is checked before attaching, so an unreadable backup file fails without starting a
    // service.
    if (!source.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The backup file cannot be read: %1 (%2)")
                          .arg(backupFile, source.errorString()));
    const QByteArray db = native(database);
    bool finished = false;
    run(
        credentials,
        [&](engine::Status &status, IXpbBuilder *spb) {
            spb->insertTag(status.get(), isc_action_svc_restore);
            // The name "stdin" makes the engine take the backup through the input requests that
            // drain answers from the lambda below.
            spb->insertString(status.get(), isc_spb_bkp_file, "stdin");
            spb->insertString(status.get(), isc_spb_dbname, db.constData());
            // Create only: a restore never replaces a file.
            spb->insertInt(status.get(), isc_spb_options, isc_spb_res_create);
            spb->insertTag(status.get(), isc_spb_verbose);
        },
        [&](const QString &line) {
            // Sets finished, which is checked once run has returned.
            if (line.contains(QLatin1String("finishing, closing, and going home")))
                finished = true;
            if (lines)
                lines(line);
        },
        [&](unsigned maximum) {
            // At end of file, read gives an empty chunk, which tells the engine the input is over.
            // An empty chunk with a read error throws instead, from inside drain.
            const QByteArray chunk = source.read(maximum);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
                throw DbError(QStringLiteral("The backup file cannot be read: %1 (%2)")
                                  .arg(backupFile, source.errorString()));
            return chunk;
        });
    // The engine's last word on a restore that ran to its end.
    if (!finished)
        throw DbError(QStringLiteral("The restore did not finish."));
}

// Returns only when no line held "ERROR:". Otherwise run throws, and the lines reach only the
// callback.
QStringList Validate(const QString &database, const Credentials &credentials,
                     const ServiceLines &lines)
{
    const QByteArray db = native(database);
    QStringList all;
    run(
        credentials,
        [&](engine::Status &status, IXpbBuilder *spb) {
            spb->insertTag(status.get(), isc_action_svc_validate);
            spb->insertString(status.get(), isc_spb_dbname, db.constData());
        },
        [&](const QString &line) {
            all << line;
            if (lines)
                lines(line);
        });
    return all;
}

} // namespace db::services

#include "SharedCatalogue.h"

#include "CatalogueSession.h"
#include "Engine.h"
#include "LookupKind.h"

#include <QMetaObject>
#include <atomic>
#include <cstring>

using namespace Firebird;

namespace db {

namespace {

// One trigger per table whose rows other clients show; a name of our own per table.
QStringList sharedTables()
{
    QStringList tables{QStringLiteral("WHISKY"), QStringLiteral("IMAGES")};
    for (const LookupKindInfo &k : LookupKinds)
        tables << QLatin1String(k.table);
    return tables;
}

QString triggerName(const QString &table) { return QStringLiteral("DRAMMERY_SHARED_") + table; }

// Event parameter block: a version byte, then per event its name's length, the name and a count.
QByteArray eventBlock()
{
    QByteArray b;
    b.append(char(1));
    const qsizetype length = qsizetype(std::strlen(ChangeEventName));
    b.append(char(length));
    b.append(ChangeEventName, length);
    b.append(4, '\0');
    return b;
}

quint32 countIn(const QByteArray &block)
{
    if (block.size() < 4)
        return 0;
    quint32 v = 0;
    for (qsizetype i = block.size() - 1; i >= block.size() - 4; --i)
        v = (v << 8) | quint8(block[i]);
    return v;
}

} // namespace

bool IsShared(CatalogueSession &s)
{
    Query &q = s.ReadQuery;
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING "
                            "WITH 'DRAMMERY_SHARED_'"));
    q.open();
    const qint64 count = q.eof() ? 0 : q.asInteger(0);
    q.close();
    s.ReadTransaction.commit();
    return count >= sharedTables().size();
}

void ShareCatalogue(CatalogueSession &s)
{
    ScopedTransaction work(s.MainTransaction);
    for (const QString &table : sharedTables()) {
        s.MainQuery.setSql(
            QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'")
                .arg(triggerName(table)));
        s.MainQuery.open();
        const bool present = !s.MainQuery.eof();
        s.MainQuery.close();
        if (!present)
            s.DdlScript.execute(
                QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR "
                               "UPDATE OR DELETE POSITION 32000 AS BEGIN "
                               "POST_EVENT '%3'; END")
                    .arg(triggerName(table), table, QLatin1String(ChangeEventName)));
    }
    work.commit();
}

// Receives the engine's call on the engine's own thread and hands the counts over to the
// listener's thread. Counted by reference: the engine may hold it a little after the listener
// has gone, which then only finds the relay cut off.
class EventRelay final : public IEventCallbackImpl<EventRelay, ThrowStatusWrapper> {
public:
    explicit EventRelay(ChangeListener *listener) : m_listener(listener) {}
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned length, const unsigned char *events) override
    {
        const QByteArray counts(reinterpret_cast<const char *>(events), int(length));
        QMutexLocker lock(&m_mutex);
        if (m_listener)
            QMetaObject::invokeMethod(
                m_listener.data(), [l = m_listener.data(), counts] { l->fired(counts); },
                Qt::QueuedConnection);
    }
    void cutOff()
    {
        QMutexLocker lock(&m_mutex);
        m_listener = nullptr;
    }

private:
    std::atomic<int> m_refs{1};
    QMutex m_mutex;
    QPointer<ChangeListener> m_listener;
};

ChangeListener::ChangeListener(Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
}

ChangeListener::~ChangeListener() { stop(); }

void ChangeListener::start()
{
    stop();
    // Counts are the server's since it opened the database: one that restarted counts from zero
    // again, so a count kept from an earlier attachment means nothing.
    m_block = eventBlock();
    m_generation = m_connection.generation();
    m_relay = new EventRelay(this);
    queue();
}

void ChangeListener::queue()
{
    engine::Status status;
    m_events = engine::call([&] {
        return m_connection.attachment()->queEvents(
            status.get(), m_relay, unsigned(m_block.size()),
            reinterpret_cast<unsigned char *>(m_block.data()));
    });
}

void ChangeListener::stop() noexcept
{
    if (m_events) {
        // On a connection that has gone, or been replaced, the engine has let go already.
        if (m_connection.isConnected() && m_connection.generation() == m_generation) {
            engine::Status status;
            try {
                m_events->cancel(status.get());
            } catch (const FbException &) {
                m_events->release();
            }
        } else {
            m_events->release();
        }
        m_events = nullptr;
    }
    if (m_relay) {
        m_relay->cutOff();
        m_relay->release();
        m_relay = nullptr;
    }
}

void ChangeListener::fired(const QByteArray &counts)
{
    if (!m_events || counts.size() != m_block.size())
        return;
    // The first call may only report posts made before we listened: one refresh too many at worst.
    const bool changedNow = countIn(counts) != countIn(m_block);
    m_block = counts;
    m_events->release();
    m_events = nullptr;
    if (m_connection.isConnected() && m_connection.generation() == m_generation) {
        try {
            queue();
        } catch (const DbError &) {
            // The connection is going; whoever handles that starts listening again.
        }
    }
    if (changedNow)
        emit changed();
}

} // namespace db

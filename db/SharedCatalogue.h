#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>

namespace Firebird {
class IEvents;
}

namespace db {

class Connection;
struct CatalogueSession;

// The event our triggers post when a transaction that changed the catalogue commits.
inline constexpr char ChangeEventName[] = "DRAMMERY_CATALOGUE_CHANGED";

// True when the catalogue carries the triggers that tell other clients about changes.
bool IsShared(CatalogueSession &s);
// Installs those triggers (once; again does nothing), in MainTransaction, committed here. Only
// our own triggers are added: the catalogue's tables and statements stay as they are.
void ShareCatalogue(CatalogueSession &s);

class EventRelay;

// Listens on the connection for the change event and says changed() in the thread it lives in,
// once per burst of commits that arrived before the previous notice was handled. Commits made
// through this same connection are announced too, and so, once, may be commits made before
// start(). Lets go of the engine when the connection detaches; start() again after the next
// attach.
// Needs the connection to outlive it.
class ChangeListener final : public QObject {
    Q_OBJECT
public:
    explicit ChangeListener(Connection &connection, QObject *parent = nullptr);
    ~ChangeListener() override;

    // Queues the event on the connection's present attachment. Throws DbError.
    void start();
    // Never throws.
    void stop() noexcept;
    bool isListening() const { return m_events != nullptr; }

signals:
    void changed();

private:
    friend class EventRelay;
    void fired(const QByteArray &counts);
    void queue();

    Connection &m_connection;
    EventRelay *m_relay = nullptr;
    Firebird::IEvents *m_events = nullptr;
    QByteArray m_block;
    quint64 m_generation = 0;
};

} // namespace db

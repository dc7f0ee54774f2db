#pragma once

#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IBlob;
class IMessageMetadata;
} // namespace Firebird

namespace db::engine {

// Deleters of the owning holders of engine interfaces. Each ends the interface the way its kind is
// ended (a cursor closed, a statement freed, a blob cancelled, a transaction rolled back, an
// attachment detached, metadata released); when the engine refuses, the interface is released so
// nothing leaks. Never throw. Declared apart from the engine's headers so that holders can be
// members of classes whose headers the whole program includes.
struct CursorEnder {
    void operator()(Firebird::IResultSet *p) const noexcept;
};
struct StatementEnder {
    void operator()(Firebird::IStatement *p) const noexcept;
};
struct BlobEnder {
    void operator()(Firebird::IBlob *p) const noexcept;
};
struct TransactionEnder {
    void operator()(Firebird::ITransaction *p) const noexcept;
};
struct AttachmentEnder {
    void operator()(Firebird::IAttachment *p) const noexcept;
};
struct MetadataReleaser {
    void operator()(Firebird::IMessageMetadata *p) const noexcept;
};

template <typename T, typename D> using Holder = std::unique_ptr<T, D>;
using CursorHolder = Holder<Firebird::IResultSet, CursorEnder>;
using StatementHolder = Holder<Firebird::IStatement, StatementEnder>;
using BlobHolder = Holder<Firebird::IBlob, BlobEnder>;
using TransactionHolder = Holder<Firebird::ITransaction, TransactionEnder>;
using AttachmentHolder = Holder<Firebird::IAttachment, AttachmentEnder>;
using MetadataHolder = Holder<Firebird::IMessageMetadata, MetadataReleaser>;

} // namespace db::engine

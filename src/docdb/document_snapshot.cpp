/*
 * Reads a snapshot's document through a shared body, a null body standing for a document that does
 * not exist. Single fields are asked of the body, which need not build the whole document for
 * them; data() does build it.
 */
#include "docdb/document_body.h"
#include "docdb/types.h"

namespace docdb {

DocumentSnapshot::DocumentSnapshot(QString path, std::optional<Map> data, SnapshotMetadata meta)
    : path_(std::move(path)),
      body_(data ? std::make_shared<const detail::DocumentBody>(std::move(*data)) : nullptr),
      meta_(meta) {}

const Map& DocumentSnapshot::data() const {
    // Static, so the reference returned for a missing document stays valid after the call.
    static const Map empty;
    return body_ ? body_->data() : empty;
}

Map DocumentSnapshot::dataCopy() const { return body_ ? body_->dataCopy() : Map(); }

const Value* DocumentSnapshot::field(const QString& dottedField, Value& scratch) const {
    return body_ ? body_->find(dottedField, scratch) : nullptr;
}

Value DocumentSnapshot::get(const QString& dottedField) const {
    Value scratch;
    const Value* v = field(dottedField, scratch);
    // Copied out because v may point into scratch, which ends with this call. An absent field
    // gives a default Value.
    return v ? *v : Value();
}

Value DocumentSnapshot::get(const FieldPath& field) const {
    Value scratch;
    const Value* v = body_ ? body_->find(field.segments(), scratch) : nullptr;
    return v ? *v : Value();
}

bool DocumentSnapshot::sameData(const DocumentSnapshot& other) const {
    // Two missing documents are the same; a missing and an existing one are not.
    if (!body_ || !other.body_) return !body_ && !other.body_;
    return body_->sameData(*other.body_);
}

}  // namespace docdb

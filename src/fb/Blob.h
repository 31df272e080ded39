#pragma once

#include "fb/Handles.h"

#include <QByteArray>
#include <QString>

namespace fb::detail {

// The whole content of a BLOB.
QByteArray readBlob(const DbHandle& db, isc_tr_handle tr, const ISC_QUAD& id);
// Creates a BLOB holding the bytes and returns its id, to be stored in a row of the same transaction.
ISC_QUAD writeBlob(const DbHandle& db, isc_tr_handle tr, const QByteArray& bytes, short subType);
// An array column's elements as text: "{1, 2, 3}", nested braces for more dimensions.
QString readArrayText(const DbHandle& db, isc_tr_handle tr, const QString& relation, const QString& field,
                      const ISC_QUAD& id);

} // namespace fb::detail

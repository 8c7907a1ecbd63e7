#include "platform/db/Transacao.h"

#include <exception>

namespace varno::db {

Transacao::Transacao(Connection& conn) : conn_(conn) {
  if (!conn_.inTransaction()) {
    conn_.startTransaction();
    own_ = true;
  }
}

Transacao::Transacao(std::string_view connectionName) : Transacao(Connection::byName(connectionName)) {}

Transacao::~Transacao() {
  if (!own_ || done_) return;
  try {
    conn_.rollback();
  } catch (...) {
    // A broken session ends its transaction itself; nothing else to undo here.
  }
}

void Transacao::commit() {
  if (done_) throw DbError("A transação já foi encerrada.");
  done_ = true;
  if (own_) conn_.commit();
}

void Transacao::rollback() {
  if (done_) return;
  done_ = true;
  if (!own_) return;
  if (std::current_exception()) {
    // Undoing after an error: that error is what the caller reports. A rollback that fails
    // too (a lost session) must not take its place, nor stop the caller's recovery.
    try {
      conn_.rollback();
    } catch (...) {
    }
    return;
  }
  conn_.rollback();
}

}  // namespace varno::db

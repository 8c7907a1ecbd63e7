#include "platform/db/Transacao.h"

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
  if (own_) conn_.rollback();
}

}  // namespace varno::db

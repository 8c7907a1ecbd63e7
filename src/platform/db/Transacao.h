#pragma once
// The one way code opens and ends a transaction.
//
//   db::Transacao t(conn);   // starts a transaction, or joins the one already open
//   ...statements, applyUpdates...
//   t.commit();              // commits only a transaction this guard started
//
// A guard that joined an open transaction never ends it: its commit() does nothing
// and its destructor leaves the transaction to whoever opened it, so a routine may
// be called alone or inside a caller's transaction and behaves the same.
// A guard that started the transaction rolls it back in its destructor unless
// commit() ran, so an exception (or an early return) undoes the work.
// Datasets on the connection follow the outcome: cached updates applied in the
// transaction are settled on commit and stay pending after a rollback.
#include "platform/db/Connection.h"

namespace varno::db {

class Transacao {
 public:
  explicit Transacao(Connection& conn);
  // The connection registered under that name ("Data_Base"); DbError when none.
  explicit Transacao(std::string_view connectionName = "Data_Base");
  ~Transacao();
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;

  // Commits the transaction this guard started; nothing for a joined one. The
  // guard is finished afterwards (a second commit() is an error).
  void commit();
  // Rolls back now a transaction this guard started; nothing for a joined one. Called while
  // an error is being handled (in a catch block) it never throws: the first error is the one
  // that goes on, and the caller's recovery after it still runs.
  void rollback();
  // True when this guard opened the transaction (false: it joined one).
  bool propria() const { return own_; }
  Connection& connection() const { return conn_; }

 private:
  Connection& conn_;
  bool own_ = false;
  bool done_ = false;
};

}  // namespace varno::db

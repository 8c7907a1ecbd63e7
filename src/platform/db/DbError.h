#pragma once
// Errors of the database layer. what() is the raw text in the original server's
// form: an application error arrives as "ORA-20001: text"; anything else keeps the
// server's own message.
#include <stdexcept>
#include <string>

namespace varno::db {

class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& rawText, std::string sqlState = {}, std::string detail = {})
      : std::runtime_error(rawText), sqlState_(std::move(sqlState)), detail_(std::move(detail)) {}

  std::string rawText() const { return what(); }
  // Five-character SQLSTATE; empty for errors raised by the layer itself.
  const std::string& sqlState() const noexcept { return sqlState_; }
  // Server DETAIL/HINT text, when any.
  const std::string& detail() const noexcept { return detail_; }
  // 20001 for "ORA-20001: ..."; 0 when the text carries no ORA code.
  int oraCode() const noexcept;

 private:
  std::string sqlState_;
  std::string detail_;
};

// A save refused because the row changed in the database since it was read.
class ConflictError : public DbError {
 public:
  using DbError::DbError;
};
inline constexpr const char* kMsgRegistroAlterado =
    "O registro foi alterado por outro usuário depois de lido. Nada foi gravado: "
    "abra os dados de novo e refaça a alteração.";
inline constexpr const char* kMsgRegistroExcluido =
    "O registro foi excluído por outro usuário depois de lido. Nada foi gravado.";

// Builds the raw text from a server message and SQLSTATE: P0001 without an ORA
// prefix becomes "ORA-20001: <message>"; a message that already starts with
// "ORA-" stays as it is.
std::string rawErrorText(const std::string& serverMessage, const std::string& sqlState);

}  // namespace varno::db

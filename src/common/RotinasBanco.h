#pragma once
// The shared data-access routines: simple questions to the database session (user,
// server time, current company), sequence numbers, single values and rows, a few
// business flags, key lists through VARNO.CLAUSULA_IN and per-user check-box
// preferences. Each runs a short-lived query on "Data_Base".
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Param.h"
#include "platform/db/Value.h"

class QGroupBox;

namespace varno::common {

using db::DateTime;
using db::Value;

std::string RetornaUsuario();
int64_t RetornaCodigoUsuario();
DateTime RetornaDataHoraServidor();
Value RetornaEmpresa();
// "<Todas>" for 0 or less (no statement); otherwise the company name in upper case.
QString RetornaNomeEmpresa(double empresa);
// The current company's logo; nothing when there is none or anything fails.
std::optional<QImage> RetornaLogotipoEmpresa();
std::string RetornaRamoAtividade(double empresa);
// Next value of a sequence ("SCHEMA.NAME", blanks trimmed). Any failure, and a name
// that is not a plain identifier, gives "Sequence <name> não existe!".
double ProximoSequencial(const std::string& sequencia);
// A column of VARNO.CONFIG_VARNO (null when the table has no row).
Value RetornaConfiguracao(const std::string& coluna);
// SELECT coluna FROM tabela WHERE colunaChave = :1 [AND (condicao)]; null when no row.
// Table and column names must be identifiers; the condition is program text.
Value RetornaValorCampo(const std::string& tabela, const std::string& coluna, const std::string& colunaChave,
                        const std::string& condicao, const Value& valor);
// The same with a column list; one text parameter per column ("" for null), in
// column order, or nothing when there is no row.
std::optional<db::Params> RetornaRegistro(const std::string& tabela, const std::string& colunas,
                                          const std::string& colunaChave, const std::string& condicao,
                                          const Value& valor);
int EntidadeAtiva(double idEntidade);
// Shows its own message boxes; false when the category cannot be used.
bool ValidaCategoriaPedido(double categoria);
// Problems of using a weighing for a manifest; empty when it can be used.
QString ValidaPesagemRomaneio(double idPesagem, double sequencialRomaneio);
void LimpaClausulaIn(int chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; anything else raises
// "Tipo de dado inválido!" before writing.
void InsereClausulaIn(int chave, const Value& valor);
// Adds every number of the list to the key's NUMERO values in one statement (nothing for an
// empty list); a number that is not finite raises "Tipo de dado inválido!" before writing.
void InsereClausulaInNumeros(int chave, const std::vector<double>& numeros);
// Stores / restores the states of the check boxes that are direct children of the group box.
void GravaPreferenciaUsuario(const QString& form, QGroupBox* groupBox);
void CarregaPreferenciaUsuario(const QString& form, QGroupBox* groupBox);
// The per-user private temporary folder (created 0700 when missing).
QString RetornaDiretorioTemporario();
bool DiretorioExiste(const QString& pasta);

// The preference text of a group box and its reading, without the database.
QByteArray PreferenciaIni(QGroupBox* groupBox);
void AplicaPreferenciaIni(const QByteArray& ini, QGroupBox* groupBox);

// True for NAME or SCHEMA.NAME made of letters, digits, '_', '$' and '#'.
bool IdentificadorValido(const std::string& nome, bool permiteSchema = true);

}  // namespace varno::common

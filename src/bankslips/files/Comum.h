#pragma once
// Pieces shared by the record layouts of the three banks.

#include <QString>
#include <QStringList>

#include <memory>

#include "bankslips/files/Campos.h"
#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab {

// The title's bank code (its beneficiary account's), zero-filled to three.
QString CodigoBancoTitulo(const ThvTitulo& t);

// "01" individual, "02" company, "03" other.
QString Inscricao400(TTipoInscricao tipo);
// From a return file: the text for an individual and for a company, else tiOutro.
TTipoInscricao InscricaoLida(const QString& texto, const char* fisica, const char* juridica);

// Rua, Numero and Complemento joined by single blanks.
QString EnderecoLinha(const ThvPessoa& p);

// The lines of the instructions as one text, every line followed by a line break.
QString TextoInstrucoes(const QStringList& linhas);

// An amount of a title in cents at the field's width. A negative amount or one
// too large for the field is refused rather than written wrong.
QString CentavosTitulo(Currency valor, int largura, const ThvTitulo& t);

// A title without due date cannot be registered: the bank refuses 30/12/1899.
void ExigirVencimento(const ThvTitulo& t);

[[noreturn]] void ErroOcorrenciaInvalida(const ThvTitulo& t);

// The reader's fresh title for one detail record, appended to the collection
// once the record was read whole.
std::unique_ptr<ThvTitulo> NovoTituloRetorno();
void AnexarTitulo(ThvCobranca& cobranca, std::unique_ptr<ThvTitulo> t);

// A return file whose last line is not its trailer lost records at its end.
[[noreturn]] void ErroArquivoIncompleto(const ThvCobranca& cobranca);

inline constexpr const char* kRetornoVazio = "O retorno está vazio. Não há dados para processar";

}  // namespace varno::bankslips::cnab

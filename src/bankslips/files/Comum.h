#pragma once
// Pieces shared by the record layouts of the three banks.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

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

// A remittance of one bank refuses a title of another.
void ExigirBancoTitulo(const ThvTitulo& t, const char* codigo, const QString& nome);
// A return file whose header names another bank.
[[noreturn]] void ErroBancoRetorno(const char* codigo, const QString& nome);

// The first line of a return file, the collection emptied first; an empty file is refused.
const QString& CabecalhoRetorno(ThvCobranca& cobranca, const QStringList& retorno);
// The same for a layout of fixed record width: a header of another width marks the
// collection laOutro and is refused, otherwise the collection takes the layout.
const QString& CabecalhoRetorno(ThvCobranca& cobranca, const QStringList& retorno, int tamanho,
                                TLayoutArquivo layout);

// CNAB 400 returns of banks 104 and 341/653 keep these at the same places.
// The bank at 77-79 of the header, and the trailer ("9") as the last line.
void ConferirRetorno400(const ThvCobranca& cobranca, const QStringList& retorno, const char* codigo,
                        const QString& nome);
// Beneficiary's registration type and number and agency (2-21) of a detail record.
void LerCedente400(const QString& linha, ThvTitulo& t);
// The amounts of a detail record from 176 to 292 (charges, IOF, rebate, discount,
// interest, other credits).
void LerValores400(const QString& linha, ThvTitulo& t);

// One title per detail record ("1") between the header and the trailer: lerDetalhe(linha, t)
// reads the bank's own fields, then the title gets the payer's name (325-354) and the
// header's beneficiary name (47-76) and bank (77-79).
template <class LerDetalhe>
void LerTitulos400(ThvCobranca& cobranca, const QStringList& retorno, LerDetalhe&& lerDetalhe) {
  const QString& header = retorno.first();
  const QString nomeCedente = Cortar(header, 47, 76).trimmed();
  const QString codigoBanco = Cortar(header, 77, 79);
  for (qsizetype l = 1; l < retorno.size() - 1; ++l) {
    const QString& linha = retorno[l];
    if (CaractereEm(linha, 1) != u'1') continue;
    auto t = NovoTituloRetorno();
    lerDetalhe(linha, *t);
    t->Sacado.Nome = Cortar(linha, 325, 354);
    t->Cedente.Nome = nomeCedente;
    t->Cedente.ContaBancaria.Banco.SetCodigo(codigoBanco);
    AnexarTitulo(cobranca, std::move(t));
  }
}

}  // namespace varno::bankslips::cnab

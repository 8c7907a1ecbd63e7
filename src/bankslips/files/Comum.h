#pragma once
// Pieces shared by the record layouts of the three banks.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/ArquivosBancos.h"
#include "bankslips/files/Campos.h"
#include "bankslips/files/Registro.h"
#include "bankslips/files/TituloRetorno.h"
#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab {

// The title's bank code (its beneficiary account's), zero-filled to three.
QString CodigoBancoTitulo(const ThvTitulo& t);

// "01" individual, "02" company, "03" other.
const char* Inscricao400(TTipoInscricao tipo);
// From a return file: the text for an individual and for a company, else tiOutro.
TTipoInscricao InscricaoLida(QStringView texto, const char* fisica, const char* juridica);

// Rua, Numero and Complemento joined by single blanks.
QString EnderecoLinha(const ThvPessoa& p);
// The same written into a field.
void EscreverEndereco(const ThvPessoa& p, const Campo& c);

// The lines of the instructions as one text, every line followed by a line break.
QString TextoInstrucoes(const QStringList& linhas);

// ---- Values that must fit their field -------------------------------------------
// A remittance never cuts a value: one whose significant digits do not fit its
// field is refused with an error naming the title (t null: a value of the file).
[[noreturn]] void ErroNaoCabe(const ThvTitulo* t, const char* campo, const QString& valor, int largura);

// A number written zero-filled in the field; the digits of a longer one would be lost.
void CaberNumero(const ThvTitulo* t, const char* campo, std::int64_t valor, int largura);
// A code or number kept as text (agency, account, registration number...): its
// characters without blanks around and without leading zeros must fit.
void CaberTexto(const ThvTitulo* t, const char* campo, QStringView texto, int largura);
// Writes such a text zero-filled after that check.
void TextoQueCabe(const ThvTitulo* t, const char* campo, QStringView texto, const Campo& c);
// The our number in a field of `largura` digits. For bank 104 the slip carries 17
// digits: a two-digit modality and fifteen digits; the digits the field leaves out
// may only be that modality and zeros.
void CaberNossoNumero(const ThvTitulo& t, int largura, bool banco104);

// An amount of a title in cents at the field's width; a negative amount, or one too
// large for the field, is refused rather than written wrong.
std::uint64_t CentavosTitulo(Currency valor, int largura, const ThvTitulo& t, const char* campo);
void EscreverCentavos(Currency valor, const ThvTitulo& t, const char* campo, const Campo& c);

// Asks the processor for a title a writer will soon reach: a title is some 3 KB
// read from many places, and a file walks through thousands of them.
inline void PrefetchTitulo(const ThvTituloList& titulos, int i) {
  if (i >= titulos.Count()) return;
  const char* p = reinterpret_cast<const char*>(titulos.GetItem(i));
  for (size_t d = 0; d < sizeof(ThvTitulo); d += 64) __builtin_prefetch(p + d);
}

// A title without due date cannot be registered: the bank refuses 30/12/1899.
void ExigirVencimento(const ThvTitulo& t);

[[noreturn]] void ErroOcorrenciaInvalida(const ThvTitulo& t);

// Dates written into a field (the component's date 0 is 30/12/1899).
void EscreverDDMMAA(TDateTime data, const Campo& c);
void EscreverDDMMAAAA(TDateTime data, const Campo& c);
void EscreverHHMMSS(TDateTime data, const Campo& c);

// ---- Reading --------------------------------------------------------------------

// Where a reader hands each title it read, in file order.
using ReceberTitulo = std::function<void(TituloRetorno&&)>;
// The collection's list as the receiver: each title is built when first reached.
ReceberTitulo ParaTitulos(ThvCobranca& cobranca);

// The notes of one read: lines skipped and records left without a title, each with
// its line. A damaged file could give one per line, so only the first kMaximo are
// kept and the rest are counted in a last note.
class NotasLeitura {
 public:
  static constexpr int kMaximo = 1000;
  // Without a destination the read is the plain one: a record left without its
  // title stops it (Estrita).
  explicit NotasLeitura(AvisosRetorno* destino) : destino_(destino) {}
  bool Estrita() const { return destino_ == nullptr; }
  ~NotasLeitura() { Concluir(); }
  NotasLeitura(const NotasLeitura&) = delete;
  NotasLeitura& operator=(const NotasLeitura&) = delete;
  void Anotar(const QString& nota);
  // Adds the count of the notes left out (once).
  void Concluir();

 private:
  AvisosRetorno* destino_;
  int dadas_ = 0;
  qint64 deixadas_ = 0;
};

// "Linha N do arquivo retorno", with the our number where the record shows it.
QString LocalLinha(int linha, QStringView nossoNumero = {});
// The our number of a record at positions de..ate, when the line reaches them and
// they are not blank; empty otherwise.
QStringView NossoNumeroDaLinha(QStringView linha, int de, int ate);
// A record whose fields are read at fixed positions must have the layout's width: in
// a longer or shorter one every field after the damage would be read from the
// wrong place.
void ExigirTamanhoLinha(QStringView linha, int tamanho, int numero, QStringView nossoNumero);
// Runs the conversions of one line; a field that is not what the layout says raises
// the conversion error with the line and the our number in front of its text.
template <class F>
void ConverterLinha(int linha, QStringView nossoNumero, F&& converter) {
  try {
    converter();
  } catch (const EConvertError& e) {
    throw EConvertError(LocalLinha(linha, nossoNumero) + QStringLiteral(": ") + e.Message());
  }
}

// The lines of a source holding back its last `reserva` lines, so a reader sees the
// lines between the header and the trailers and finds the trailers at the end. Blank
// lines after the last record are not lines of the file (FonteSemBrancosFinais).
class JanelaLinhas {
 public:
  // lidas: lines of the file already read before the first one this window gives.
  JanelaLinhas(FonteRetorno& fonte, int reserva, int lidas)
      : fonte_(fonte), reserva_(reserva), numero_(lidas) {}
  // The next line that still has `reserva` lines after it.
  bool Proxima(QString& linha);
  // The line number (from 1) of the line Proxima gave last.
  int Numero() const { return numero_; }
  // The line number of Finais()[i].
  int NumeroFinal(std::size_t i) const { return numero_ + 1 + static_cast<int>(i); }
  // After Proxima answered false: the last lines (fewer when the file was shorter).
  const std::deque<QString>& Finais() const { return buffer_; }

 private:
  FonteSemBrancosFinais fonte_;
  int reserva_;
  int numero_;
  bool fim_ = false;
  std::deque<QString> buffer_;
};

// A blank line (LinhaEmBranco) between the records of a file: a record was lost or
// blanked there.
void RecusarLinhaEmBranco(QStringView linha, int numero);

// An amount of a return record at positions de..ate (with blanks around it when
// aparar); the fields carry no sign, so a negative amount is refused as a field that
// is not what the layout says.
Currency ValorLido(QStringView linha, int de, int ate, bool aparar = false);

// A return file whose last line is not its trailer lost records at its end; the
// titles read from it are dropped, the file is refused whole.
[[noreturn]] void ErroArquivoIncompleto(ThvCobranca& cobranca);

inline constexpr const char* kRetornoVazio = "O retorno está vazio. Não há dados para processar";

// A remittance of one bank refuses a title of another.
void ExigirBancoTitulo(const ThvTitulo& t, const char* codigo, const QString& nome);
// A return file whose header names another bank.
[[noreturn]] void ErroBancoRetorno(const char* codigo, const QString& nome);

// The first line of a return file, the collection emptied first; an empty file is refused.
QString CabecalhoRetorno(ThvCobranca& cobranca, FonteRetorno& retorno);
// A header that must have the layout's width: another width marks the collection
// laOutro and is refused, otherwise the collection takes the layout.
void ConferirTamanho(ThvCobranca& cobranca, const QString& header, int tamanho, TLayoutArquivo layout);

// A source that gives a line already read back first.
class FonteComCabecalho : public FonteRetorno {
 public:
  FonteComCabecalho(QString header, FonteRetorno& resto) : header_(std::move(header)), resto_(resto) {}
  bool Proxima(QString& linha) override;

 private:
  QString header_;
  bool dado_ = false;
  FonteRetorno& resto_;
};

// What the two CNAB 400 readers (banks 341/653 and 104) differ in.
struct Leitor400 {
  DadosRetorno::Leitor leitor;
  int nossoDe, nossoAte;  // where the record's our number is
  // Converts the record's fields (raising what a bad field raises).
  void (*converter)(QStringView linha, CamposRetorno& c);
};
// The beneficiary's registration and agency (2-21), the amounts from 153 to 292 and
// the payer's name (325-354) of a CNAB 400 detail record.
void ConverterComum400(QStringView linha, CamposRetorno& c);

// One title per detail record ("1") between the header and the trailer ("9" as the
// last line); other lines are skipped and noted.
void LerTitulos400(ThvCobranca& cobranca, const QString& header, FonteRetorno& retorno, const Leitor400& leitor,
                   const ReceberTitulo& receber, NotasLeitura& notas);

}  // namespace varno::bankslips::cnab

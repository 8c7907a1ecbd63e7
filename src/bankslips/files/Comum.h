#pragma once
// Pieces shared by the record layouts of the three banks.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/Campos.h"
#include "bankslips/files/Registro.h"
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

// A detail record kept in the title list until the title is first reached: its
// line (or the two lines of a CNAB 240 pair, either one may be missing), the
// header data every title of the file shares, and the reader's function that fills
// a title from them. The reader has already converted every field once, so filling
// cannot fail on the file's content.
template <class Contexto>
class RegistroAdiado final : public ThvTituloAdiado {
 public:
  using Funcao = void (*)(const Contexto&, QStringView, QStringView, ThvTitulo&);

  RegistroAdiado(std::shared_ptr<const Contexto> contexto, Funcao funcao, const QString* linha1,
                 const QString* linha2)
      : contexto_(std::move(contexto)), funcao_(funcao) {
    latin1_ = CabeLatin1(linha1) && CabeLatin1(linha2);
    tem1_ = linha1 != nullptr;
    tem2_ = linha2 != nullptr;
    if (linha1) Guardar(*linha1);
    n1_ = static_cast<int>(bytes_.size());
    if (linha2) Guardar(*linha2);
  }

  void Preencher(ThvTitulo& t) const override {
    const QString l1 = Texto(0, n1_);
    const QString l2 = Texto(n1_, static_cast<int>(bytes_.size()) - n1_);
    funcao_(*contexto_, tem1_ ? QStringView(l1) : QStringView(), tem2_ ? QStringView(l2) : QStringView(), t);
  }

 private:
  static bool CabeLatin1(const QString* l) { return !l || QtPrivate::isLatin1(QStringView(*l)); }
  void Guardar(const QString& l) { bytes_ += latin1_ ? l.toLatin1() : l.toUtf8(); }
  QString Texto(int de, int n) const {
    return latin1_ ? QString::fromLatin1(bytes_.constData() + de, n) : QString::fromUtf8(bytes_.constData() + de, n);
  }

  std::shared_ptr<const Contexto> contexto_;
  Funcao funcao_;
  QByteArray bytes_;
  int n1_ = 0;
  bool latin1_ = true;
  bool tem1_ = false;
  bool tem2_ = false;
};

// The lines of a source holding back its last `reserva` lines, so a reader sees the
// lines between the header and the trailers and finds the trailers at the end.
class JanelaLinhas {
 public:
  JanelaLinhas(FonteRetorno& fonte, int reserva) : fonte_(fonte), reserva_(reserva) {}
  // The next line that still has `reserva` lines after it.
  bool Proxima(QString& linha);
  // After Proxima answered false: the last lines (fewer when the file was shorter).
  const std::deque<QString>& Finais() const { return buffer_; }

 private:
  FonteRetorno& fonte_;
  int reserva_;
  bool fim_ = false;
  std::deque<QString> buffer_;
};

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

// A field whose text repeats from title to title (the beneficiary's registration,
// agency, account...): titles built from records share one copy of it.
class TextoRepetido {
 public:
  const QString& operator()(QStringView campo) const {
    if (ultimo_ != campo) ultimo_ = campo.toString();
    return ultimo_;
  }

 private:
  mutable QString ultimo_;
};

// CNAB 400 returns of banks 104 and 341/653: beneficiary's name (47-76, trimmed) and
// bank (77-79) of the header, shared by every title, and the repeating fields.
struct Contexto400 {
  QString nomeCedente;
  QString codigoBanco;
  TextoRepetido cpfCnpj, agencia, conta, digitoConta, carteira, motivo;
};
// The beneficiary's registration and agency (2-21) and the amounts from 176 to 292
// of a detail record; the payer's name (325-354); the header's beneficiary and bank.
void PreencherComum400(const Contexto400& ctx, QStringView linha, ThvTitulo& t);
// The fields every CNAB 400 detail converts (amounts from 153 to 292): checked once.
void ConverterValores400(QStringView linha);

// One title per detail record ("1") between the header and the trailer ("9" as the
// last line); validar(linha) converts the record's fields (raising what a bad field
// raises), preencher(ctx, linha, t) fills the title when it is first reached.
void LerTitulos400(ThvCobranca& cobranca, const QString& header, FonteRetorno& retorno,
                   void (*validar)(QStringView),
                   RegistroAdiado<Contexto400>::Funcao preencher);

}  // namespace varno::bankslips::cnab

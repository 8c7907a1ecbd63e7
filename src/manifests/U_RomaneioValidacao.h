#pragma once
// The checks a manifest row passes before it is saved, as rules over the row: each returns
// the refusal (box kind, text, caption and the manifest field to focus) or nothing. The list's
// before-post handler runs them in order and shows the first refusal.
#include <QString>
#include <functional>
#include <optional>

#include "platform/db/Dataset.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Recusa.h"

namespace varno::manifests {

struct ResultadoConsultaSefaz;

// The manifest's fields a refusal puts the focus on; each editor maps them to its own controls
// (the manifest editor and the transshipment child's editor name them alike).
enum class CampoRomaneio {
  Nenhum,
  Data,            // edtData
  Transportadora,  // DBEdit2
  PedidoCTe,       // edtPedidoCTe
  SetorEntrega,    // edtSetorEntrega
  RomaneioMestre,  // edtRomaneioMestre
  Veiculo,         // edtVeiculo
  Motorista,       // edtMotorista
  Entregador,      // edtEntregador
  Entregador2,     // edtEntregador2
  Pesagem,         // edtPesagem
  UF,              // cbUF
  Lacre,           // DBEdit9
  TipoOperacao,    // cbTipoOperacao
  Armazem,         // edtArmazem
};

using RecusaRomaneio = ui::Recusa<CampoRomaneio>;

// What the checks need besides the row (from the list and its editor).
struct ContextoValidacaoRomaneio {
  bool pedidoCTeVisivel = false;                // the freight-document order controls are shown
  std::optional<QString> textoTransportadora;  // the carrier edit's text when the editor is open
  QString legendaLiberacao = QStringLiteral("Liberar para o Faturamento");
  double liberadoOld = 0, liberadoNew = 0;
  bool multiCte = false;  // the company integrates freight documents
  // The tax-registry check of the manifest's customers (a dialog).
  std::function<ResultadoConsultaSefaz(double romaneio)> consultaSefaz;
};

// The carrier issues transport documents unless its tax number is one of the own companies'.
bool TransportadoraGeraCTe(double transportadora);
// The refusal of a freight-document order for that carrier, empty when it may be used.
QString VerificaPedidoCTe(double idPedido, double transportadora);

// Carrier checks apply unless the freight modality is 2 or 9.
bool ChecaTransportadora(const db::Dataset& r);

// The seal may be written only when every order of the manifest and its children left the
// warehouse; a refusal empties the seal.
std::optional<RecusaRomaneio> ValidaLacre(db::Dataset& r);
std::optional<RecusaRomaneio> ValidaPedidoCTeRomaneio(const db::Dataset& r, const ContextoValidacaoRomaneio& c);
std::optional<RecusaRomaneio> ValidaExpedicaoTransbordoPlaca(const db::Dataset& r);
// The tax-registry step, once per release: a refusal, or a question answered No (Abort).
std::optional<RecusaRomaneio> ValidaConsultaSefaz(const db::Dataset& r, const ContextoValidacaoRomaneio& c);
std::optional<RecusaRomaneio> ValidaPesagem(const db::Dataset& r);
std::optional<RecusaRomaneio> ValidaEntidadesAtivas(const db::Dataset& r);
std::optional<RecusaRomaneio> ValidaVeiculo(const db::Dataset& r);
std::optional<RecusaRomaneio> ValidaPesagemExiste(const db::Dataset& r);
std::optional<RecusaRomaneio> ValidaTransportadoraEData(const db::Dataset& r, const ContextoValidacaoRomaneio& c);
// Normalises the times, copies the container data (from a defined row), asks about a changed date.
void NormalizaRomaneio(db::Dataset& r);
std::optional<RecusaRomaneio> ValidaTipoOperacao(db::Dataset& r, const ContextoValidacaoRomaneio& c);

// Every check in order; the first refusal.
std::optional<RecusaRomaneio> ValidaRomaneio(db::Dataset& r, const ContextoValidacaoRomaneio& c);

}  // namespace varno::manifests

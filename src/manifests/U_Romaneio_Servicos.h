#pragma once
// What the manifest list and its editor reach outside themselves: the screens they open and
// the checks they run, given to the list when it is created (the list gives the editor's to
// the editor it makes). ServicosRomaneioPadrao() fills them with the real screens; a test gives
// its own, so no screen reads or overwrites a global to find another.
#include <QString>
#include <functional>

#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace varno::manifests {

class TF_Romaneio;
class TF_Romaneio_Detalhe;
struct EstadoEditorRomaneio;

// What the customers' tax-registry check of a manifest left behind.
struct ResultadoConsultaSefaz {
  bool bloqueado = false;
  double qtdeNaoConsultado = 0;
  QString sMsg;
  // Whether orders may go without the check (asked only when some were not checked).
  std::function<bool()> validarPedidosSemConsulta;
};

// One search of a header field.
struct PesquisaCampo {
  enum class Dialogo { Global, Global5 };
  QString campo;  // the code column it fills
  Dialogo dialogo = Dialogo::Global5;
  QString sql;
  int resultField = 1;
  int defaultField = 1;
  db::ParamValues params;
};

// The order a "Detalhes do Pedido" opens.
struct PedidoCarga {
  double codigoEmpresa = 0;
  double sequencialPedido = 0;
  double regiaoVenda = 0;
  db::DateTime dataEmissao;  // the day, time removed
};

// The editor's: the load screens, the order editor, the warehouse file and the header searches.
// An empty one says "Tela não disponível nesta versão.".
struct ServicosEditorRomaneio {
  std::function<void(TF_Romaneio_Detalhe&)> abreMontagem;   // "Montagem": the assembly screen
  std::function<void(TF_Romaneio_Detalhe&)> removePedidos;  // "Remover Pedido do Romaneio"
  std::function<void(TF_Romaneio_Detalhe&, bool adianta)> moveOrdemCarregamento;
  std::function<void(TF_Romaneio_Detalhe&, const PedidoCarga&)> abrePedido;  // "Detalhes do Pedido"
  std::function<void(TF_Romaneio_Detalhe&, bool envia)> arquivoArmazem;      // save or send the file
  // A header search (also the transshipment child's): the picked value, null when cancelled.
  std::function<db::Value(TF_Romaneio_Detalhe&, const PesquisaCampo&)> pesquisa;
};

// The list's: the editor behind "&Novo" and "&Altera", the checks before a manifest row is
// posted, the cancel-reason dialog and the tax-registry check those checks run.
struct ServicosRomaneio {
  // The manifest editor in insert (novo) or edit mode on Q_Romaneio; estado says what the
  // editor's controls become (empty for a new manifest). Empty: the screen is not available.
  std::function<void(TF_Romaneio&, bool novo, const EstadoEditorRomaneio& estado)> editorRomaneio;
  // The validation chain run before a manifest row is posted (abort to refuse); empty: none.
  std::function<void(TF_Romaneio&)> validaRomaneio;
  // The cancel-reason dialog: the chosen reason, 0 when it did not close with OK.
  std::function<double(TF_Romaneio&)> motivoCancelamento;
  // The tax-registry check of the manifest's customers (a modal dialog).
  std::function<ResultadoConsultaSefaz(TF_Romaneio&, double romaneio)> consultaClientesSefaz;
  ServicosEditorRomaneio editor;
};

// The real screens and checks.
ServicosRomaneio ServicosRomaneioPadrao();

// The message of a screen that is not there.
void TelaIndisponivel();

}  // namespace varno::manifests

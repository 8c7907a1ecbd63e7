#pragma once
// What the order editor's units share and nothing else includes: the editor's headers and small helpers.
#include "orders/U_DigitacaoPedidoDetalhe.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "forms/U_PesquisaGlobal5.h"
#include "orders/CamposPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe_Paineis.h"
#include "orders/U_DigitacaoPedidoDetalhe_Sql.h"
#include "platform/db/Transacao.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/Prompts.h"

namespace varno::orders::detalhe {

inline const QString kTelaIndisponivel = QString::fromUtf8("Tela não disponível nesta versão.");

[[noreturn]] inline void avisa(ui::MsgKind kind, const QString& texto, QWidget* foco = nullptr) {
  ui::prompts().message(kind, texto);
  if (foco && foco->isEnabled() && foco->isVisible()) foco->setFocus();
  throw ui::Abort();
}

inline QString txt(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }

// Puts the agent's sales regions under key 2 of the IN-clause table (0 when it has none, so the
// IN matches nothing); sql reads the regions of :REPRESENTANTE.
inline void regioesAgenteNaClausula(const char* sql, const db::Value& representante) {
  common::LimpaClausulaIn(2);
  bool alguma = false;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql);
    q.paramByName("REPRESENTANTE").setValue(representante);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      common::InsereClausulaIn(2, q.field(0).value());
      alguma = true;
    }
  });
  if (!alguma) common::InsereClausulaIn(2, db::Value(0));
}

inline QString inteiro(const db::Value& v) { return QString::number(v.asFloat(), 'f', 0); }

}  // namespace varno::orders::detalhe

/*
 * Builds the small grid of load totals: a row of titles, then one row in kilograms and one in
 * cubic metres. The value labels are bound to the given source, so nothing here computes or
 * refreshes a figure.
 */
#include "manifests/U_Romaneio_Detalhe_Totais.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "platform/ui/DbControls.h"

namespace varno::manifests {

QWidget* MontaTotaisCarga(QWidget* pai, ui::DataSource& totais) {
  auto* painel = new QWidget(pai);
  painel->setObjectName(QStringLiteral("pnlTotaisCarga"));
  auto* g = new QGridLayout(painel);
  g->setContentsMargins(0, 0, 0, 0);
  const char* const titulos[] = {"Bruto", "Capacidade", "Disponível"};
  // Rows follow `unidades` and columns follow `titulos`; reordering one array means reordering the
  // other.
  const char* const campos[2][3] = {{"PESO_BRUTO", "CAPACIDADE_CARGA", "CAPACIDADE_DISPONIVEL"},
                                    {"VOLUME_M3", "CAPACIDADE_M3", "CAPACIDADE_DISPONIVEL_M3"}};
  const char* const unidades[] = {"Kg", "m³"};
  for (int c = 0; c < 3; ++c) {
    auto* t = new QLabel(QString::fromUtf8(titulos[c]), painel);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(t, 0, 1 + c);
  }
  for (int l = 0; l < 2; ++l) {
    g->addWidget(new QLabel(QString::fromUtf8(unidades[l]), painel), 1 + l, 0);
    for (int c = 0; c < 3; ++c) {
      auto* v = new ui::DbText(&totais, QString::fromLatin1(campos[l][c]), painel);
      v->setObjectName(QStringLiteral("DBText") + QString::fromLatin1(campos[l][c]));
      v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Wide enough for a negative six-digit figure, so columns keep their width as values change.
      v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QStringLiteral("-999.999,99")) + 8);
      g->addWidget(v, 1 + l, 1 + c);
    }
  }
  // The empty fifth column takes the spare width, keeping the figures together at the left.
  g->setColumnStretch(4, 1);
  return painel;
}

}  // namespace varno::manifests

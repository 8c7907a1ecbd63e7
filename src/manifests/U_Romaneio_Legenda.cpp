/*
 * Builds the colour legend window: one bold label per manifest state, each written in the colour
 * it explains, stacked in the form's layout.
 */
#include "manifests/U_Romaneio_Legenda.h"

#include <QLabel>
#include <QVBoxLayout>

namespace varno::manifests {

TF_Romaneio_Legenda::TF_Romaneio_Legenda(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_Romaneio_Legenda"));
  setWindowTitle(QStringLiteral("Legenda"));
  auto* corpo = new QWidget(this);
  auto* lay = new QVBoxLayout(corpo);
  const struct {
    const char* nome;
    const char* texto;
    // The colours are written out here, so a change to the state colours used elsewhere has to be
    // repeated in this table.
    QColor cor;
  } itens[] = {{"lblEmMontagem", "Em Montagem", Qt::blue},
               {"lblLiberado", "Liberado para Faturamento", QColor(0, 128, 0)},
               {"lblFaturado", "Faturado", Qt::black},
               {"lblCancelado", "Cancelado", Qt::red}};
  for (const auto& i : itens) {
    auto* l = new QLabel(QString::fromUtf8(i.texto), corpo);
    l->setObjectName(QString::fromLatin1(i.nome));
    // Starts from the label's own palette so that only the text colour changes.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, i.cor);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    lay->addWidget(l);
  }
  formLayout()->addWidget(corpo);
}

}  // namespace varno::manifests

#pragma once
// The body the two reason dialogs of the manifest screens share: a "Motivo" choice above
// OK and Cancela, filled from the dialog's reason query.
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/db/Dataset.h"

namespace varno::manifests {

struct CorpoMotivo {
  QWidget* corpo;
  QComboBox* motivo;
  QPushButton* ok;
  QPushButton* cancela;
};

inline CorpoMotivo montaCorpoMotivo(QWidget* parent) {
  CorpoMotivo c{};
  c.corpo = new QWidget(parent);
  auto* form = new QFormLayout(c.corpo);
  c.motivo = new QComboBox(c.corpo);
  c.motivo->setObjectName(QStringLiteral("DBLKMotivo"));
  c.motivo->setMinimumWidth(320);
  form->addRow(new QLabel(QStringLiteral("Motivo"), c.corpo), c.motivo);
  auto* botoes = new QHBoxLayout();
  c.ok = new QPushButton(QStringLiteral("&OK"), c.corpo);
  c.ok->setObjectName(QStringLiteral("B_OK"));
  c.cancela = new QPushButton(QStringLiteral("&Cancela"), c.corpo);
  c.cancela->setObjectName(QStringLiteral("B_Cancela"));
  botoes->addWidget(c.ok);
  botoes->addWidget(c.cancela);
  form->addRow(botoes);
  return c;
}

// The reasons of an open query, keyed by their id, with none chosen.
inline void carregaMotivos(QComboBox* motivo, const db::Dataset& q, const char* campoId) {
  motivo->clear();
  const db::Field& id = q.fieldByName(campoId);
  const db::Field& desc = q.fieldByName("DESCRICAO");
  for (int r = 0; r < q.recordCount(); ++r) motivo->addItem(QString::fromStdString(desc.asStringAt(r)), id.asFloatAt(r));
  motivo->setCurrentIndex(-1);
}

}  // namespace varno::manifests

#pragma once
// The load totals of the manifest editor's "&Carga" tab: gross weight, capacity and what is
// left of it, in kilograms and in cubic metres, bound to the editor's Q_Peso so they follow
// every reopening of it, in its display formats.
class QWidget;

namespace varno::ui {
class DataSource;
}

namespace varno::manifests {

// The panel; its value labels are named DBText<Field> ("DBTextPESO_BRUTO"...).
QWidget* MontaTotaisCarga(QWidget* pai, ui::DataSource& totais);

}  // namespace varno::manifests

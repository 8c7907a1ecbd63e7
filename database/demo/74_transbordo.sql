-- Transshipment in the demo: the carriers' freight methods per company. The own fleet and
-- Rápido Cerrado may take a transshipment child (manifest 1006 of 1005 rides on the own
-- fleet); Transminas has no transshipment method, so a child on it is refused.
INSERT INTO varno_ven.transportadora_frete_venda (sequencial_transportadora, codigo_empresa, id_calculo_frete,
                                                  id_calculo_transbordo) VALUES
  (1, 1, 1, 2), (2, 1, 1, 2), (3, 1, 1, NULL), (1, 2, 1, 2), (2, 2, 1, 2), (3, 2, 1, NULL)
ON CONFLICT DO NOTHING;
-- The invoices are electronic ones.
UPDATE varno_mat.nota_saida SET especie = 'NFE' WHERE especie IS NULL;

-- Day planning of the demo: the customers' delivery sectors and sales categories that count,
-- so that today's two closed orders without a manifest show under their sector.
UPDATE varno_ven.categoria_pedido SET operacao = 'V' WHERE sequencial_categoria_pedido IN (1, 2) AND operacao IS NULL;
UPDATE varno_ven.parametros SET pedido_troca_romaneio = 0 WHERE pedido_troca_romaneio IS NULL;
UPDATE varno_fin.cliente SET id_setor_entrega = 1, horario_entrega = '07:00 às 11:00'
 WHERE codigo_cliente IN (101, 102) AND id_setor_entrega IS NULL;
UPDATE varno_fin.cliente SET id_setor_entrega = 2 WHERE codigo_cliente = 103 AND id_setor_entrega IS NULL;
INSERT INTO varno_ven.motivo_cancelamento_romaneio (id_motivo_cancelamento, descricao)
  VALUES (4, 'CLIENTE DESISTIU DA COMPRA') ON CONFLICT DO NOTHING;

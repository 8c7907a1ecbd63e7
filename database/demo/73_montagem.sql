-- Manifest assembly and order removal in the demo: the removal reasons, who may take orders off
-- a manifest, the order of the delivery sectors' cities and the customers' delivery sequence.
INSERT INTO varno_ven.motivo_remocao_rom_pedido (id_motivo_remocao_rom_pedido, descricao) VALUES
  (1, 'PEDIDO CANCELADO PELO CLIENTE'), (2, 'FALTA DE ESTOQUE'), (3, 'CAPACIDADE DO VEÍCULO EXCEDIDA'),
  (4, 'ENTREGA REPROGRAMADA') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.permissao_remover_pedido_rom (codigo_empresa, usuario) VALUES
  (1, 'ADMIN'), (2, 'ADMIN'), (1, 'SUPERVISOR') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.setor_entrega_cidade (id_setor_entrega, id_cidade, ordem) VALUES
  (1, 1, 1), (1, 5, 2), (2, 2, 1), (2, 3, 2), (3, 4, 1), (3, 6, 2) ON CONFLICT DO NOTHING;
UPDATE varno_fin.cliente SET sequencia_entrega = codigo_cliente - 100
 WHERE codigo_cliente BETWEEN 101 AND 109 AND sequencia_entrega IS NULL;
UPDATE varno_ven.parametros SET dias_maximo_entrega = 3 WHERE dias_maximo_entrega IS NULL;

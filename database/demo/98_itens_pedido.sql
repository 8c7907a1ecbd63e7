-- The demo orders' items as the item screens read them: every product has its key, line,
-- material and shipping defaults, every agent may sell the demo lines, the demo tables price
-- every product, and each item row points to its product by key and keeps its measure in kilos.
SET client_min_messages = warning;

INSERT INTO varno_mat.unidade_medida (codigo_unidade, codigo_unidade_medida, descricao)
SELECT 'KG', 'KG', 'QUILOGRAMA'
 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.unidade_medida WHERE codigo_unidade = 'KG');
UPDATE varno_mat.unidade_medida SET codigo_unidade_medida = codigo_unidade WHERE codigo_unidade_medida IS NULL;

-- Products: a key for each, line 1 (fresh beef), sold by the kilo and read at shipping.
WITH sem_chave AS (
  SELECT codigo_produto, row_number() OVER (ORDER BY codigo_produto) n FROM varno_ven.produto WHERE sequencial_produto IS NULL)
UPDATE varno_ven.produto p
   SET sequencial_produto = (SELECT coalesce(max(sequencial_produto), 0) FROM varno_ven.produto) + s.n
  FROM sem_chave s WHERE s.codigo_produto = p.codigo_produto;
UPDATE varno_ven.produto
   SET sequencial_linha = coalesce(sequencial_linha, 1),
       codigo_material = coalesce(codigo_material, codigo_produto),
       quantidade_embalagem = coalesce(quantidade_embalagem, 1),
       peso_liquido = coalesce(peso_liquido, 1),
       tipo_unidade_expedicao = 'P',
       forma_expedicao_padrao = 'L';
INSERT INTO varno_mat.material (codigo_material, descricao, tipo_material)
SELECT DISTINCT p.codigo_material, p.descricao, 'P' FROM varno_ven.produto p
 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.material m WHERE m.codigo_material = p.codigo_material);

-- Every agent sells the demo lines.
INSERT INTO varno_ven.linha_representante (sequencial_linha, codigo_representante)
SELECT DISTINCT p.sequencial_linha, r.codigo_representante FROM varno_ven.produto p, varno_fin.representante r
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.linha_representante l
                    WHERE l.sequencial_linha = p.sequencial_linha AND l.codigo_representante = r.codigo_representante);

-- Every demo table prices every product at the price its orders were sold for (24,00 when none).
INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, venda_liberada)
SELECT t.sequencial_tabela_preco, p.sequencial_produto,
       coalesce((SELECT max(i.valor_unitario) FROM varno_ven.item_pedido i WHERE i.codigo_produto = p.codigo_produto), 24),
       1
  FROM varno_ven.tabela_preco t, varno_ven.produto p
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.item_preco x
                    WHERE x.sequencial_tabela_preco = t.sequencial_tabela_preco
                      AND x.sequencial_produto = p.sequencial_produto);

-- Item rows: their product's key, the measure in kilos, shipped by reader unless already shipped by hand.
UPDATE varno_ven.item_pedido i
   SET sequencial_produto = p.sequencial_produto
  FROM varno_ven.produto p
 WHERE p.codigo_produto = i.codigo_produto AND i.sequencial_produto IS NULL;
UPDATE varno_ven.item_pedido
   SET tipo_unidade_medida = coalesce(tipo_unidade_medida, 'P'),
       modo_embarque = coalesce(modo_embarque, 'L'),
       quantidade_original = coalesce(quantidade_original, quantidade);

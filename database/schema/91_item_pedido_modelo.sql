-- One model of an order item for every screen: the item's product is its product key
-- SEQUENCIAL_PRODUTO and its measure TIPO_UNIDADE_MEDIDA ('U' units, 'P' kilograms), both
-- required; the product code is kept from the key; the quantity to invoice starts as the
-- item's quantity. One value rule for an item (the item screen computes the same one), and
-- the order's stored total kept equal to the sum of its items by every item write.
SET client_min_messages = warning;

-- Every product has a key: new rows take one from a sequence far above the registered ones.
SET ROLE "VARNO";
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_produto START 1000000 OWNED BY varno_ven.produto.sequencial_produto;
RESET ROLE;
ALTER TABLE varno_ven.produto ALTER COLUMN sequencial_produto SET DEFAULT nextval('varno_ven.sq_produto');
UPDATE varno_ven.produto SET sequencial_produto = nextval('varno_ven.sq_produto') WHERE sequencial_produto IS NULL;
ALTER TABLE varno_ven.produto ALTER COLUMN sequencial_produto SET NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS produto_sequencial ON varno_ven.produto (sequencial_produto);

-- The item has no second name for these: its measure is TIPO_UNIDADE_MEDIDA (not TIPO_UNIDADE
-- or CODIGO_UNIDADE), its cut QUANTIDADE_CORTE, its bulk reading MODO_EMBARQUE 'L' (not
-- EMBALAGEM), its description the product's, and its value and factor are what
-- calcular_valor_total and calcula_fator compute, never a stored copy.

ALTER TABLE varno_ven.item_pedido
  ALTER COLUMN sequencial_produto SET NOT NULL,
  ALTER COLUMN tipo_unidade_medida SET NOT NULL,
  ALTER COLUMN codigo_produto SET NOT NULL,
  ADD CONSTRAINT item_pedido_tipo_unidade_medida CHECK (tipo_unidade_medida IN ('U', 'P')),
  ADD CONSTRAINT item_pedido_produto FOREIGN KEY (sequencial_produto)
      REFERENCES varno_ven.produto (sequencial_produto),
  ADD CONSTRAINT item_pedido_codigo_produto FOREIGN KEY (codigo_produto)
      REFERENCES varno_ven.produto (codigo_produto) ON UPDATE CASCADE;
CREATE INDEX IF NOT EXISTS item_pedido_sequencial_produto ON varno_ven.item_pedido (sequencial_produto);

-- An item has one store-chain distribution row.
CREATE UNIQUE INDEX IF NOT EXISTS pedido_distribuicao_rede_item
  ON varno_ven.pedido_distribuicao_rede (sequencial_item_pedido);

-- The order's stored total holds every decimal of a foreign-currency total.
ALTER TABLE varno_ven.pedido ALTER COLUMN valor_total TYPE numeric;

SET ROLE "VARNO";

-- Halves to the even neighbour, as the item screen rounds (10.125 gives 10.12, 10.135 gives 10.14).
-- PL/pgSQL rather than SQL: a SQL function called from inside another one is planned anew on
-- every call, which made each item value cost a third of a millisecond.
CREATE OR REPLACE FUNCTION varno.arredonda_par(p_valor numeric, p_casas integer) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE
  AS $$
DECLARE
  x numeric := p_valor * (10::numeric ^ p_casas);
BEGIN
  RETURN round(CASE WHEN abs(x - trunc(x)) = 0.5 AND mod(trunc(x), 2) = 0 THEN trunc(x) ELSE round(x) END
               / (10::numeric ^ p_casas), p_casas);
END $$;
COMMENT ON FUNCTION varno.arredonda_par(numeric, integer)
  IS 'Returns the value rounded to p_casas decimals with halves to the even neighbour; null for null.';

-- The value of one item, the rule every reader and the item screen share:
--   shipped (p_expedido 1): units of a product weighed in kilograms count their weighed kilos
--   (else the units times the average weight), other units their shipped units (else the
--   ordered ones), kilogram items their weighed kilos (else the ordered ones);
--   not shipped: units of a kilogram product count units times the average weight (the item's,
--   else the product's net weight), every other item its ordered quantity;
-- times the unit price, less the discount percentage, rounded with halves to even to p_casas
-- decimals unless the order is priced in the foreign currency (country 5860 and the price
-- table's index is the first foreign currency). Arguments go through numeric with 15
-- significant digits, so 1.005 is 1.005. PL/pgSQL for the same reason as arredonda_par: the lists
-- compute it for every item of thousands of orders.
CREATE OR REPLACE FUNCTION varno_ven_pkg_item_pedido.calcular_valor_total(
    p_expedido double precision, p_tipo_unidade text, p_quantidade_peso double precision,
    p_valor_unitario double precision, p_quantidade_expedido double precision, p_quantidade double precision,
    p_peso_medio_estoque double precision, p_codigo_unidade_peso text, p_codigo_unidade_medida text,
    p_peso_liquido double precision, p_codigo_pais double precision, p_indice_dolar double precision,
    p_moeda_estrangeira double precision, p_casas double precision, p_desconto double precision) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE
  AS $$
DECLARE
  v_kg boolean := coalesce(p_codigo_unidade_peso, p_codigo_unidade_medida) = 'KG';
  v_peso_medio numeric := coalesce(p_peso_medio_estoque, p_peso_liquido, 0)::numeric;
  v_expedido boolean := coalesce(p_expedido, 0) = 1;
  v_base numeric;
  v numeric;
BEGIN
  v_base := CASE
              WHEN v_expedido AND p_tipo_unidade = 'U' AND v_kg THEN
                CASE WHEN coalesce(p_quantidade_peso, 0) <> 0 THEN p_quantidade_peso::numeric
                     ELSE coalesce(p_quantidade, 0)::numeric * v_peso_medio END
              WHEN v_expedido AND p_tipo_unidade = 'U' THEN
                CASE WHEN coalesce(p_quantidade_expedido, 0) <> 0 THEN p_quantidade_expedido::numeric
                     ELSE coalesce(p_quantidade, 0)::numeric END
              WHEN v_expedido THEN
                CASE WHEN coalesce(p_quantidade_peso, 0) <> 0 THEN p_quantidade_peso::numeric
                     ELSE coalesce(p_quantidade, 0)::numeric END
              WHEN p_tipo_unidade = 'U' AND v_kg THEN coalesce(p_quantidade, 0)::numeric * v_peso_medio
              ELSE coalesce(p_quantidade, 0)::numeric
            END;
  v := v_base * coalesce(p_valor_unitario, 0)::numeric * (100 - coalesce(p_desconto, 0)::numeric) * 0.01;
  IF p_codigo_pais = 5860 AND p_moeda_estrangeira = p_indice_dolar THEN
    RETURN v;
  END IF;
  RETURN varno.arredonda_par(v, coalesce(p_casas, 2)::int);
END $$;
COMMENT ON FUNCTION varno_ven_pkg_item_pedido.calcular_valor_total(double precision, text, double precision,
    double precision, double precision, double precision, double precision, text, text, double precision,
    double precision, double precision, double precision, double precision, double precision)
  IS 'Returns the item value: weighed, shipped or ordered quantity (units of a kilogram product times the average weight) times the unit price less the discount; rounded with halves to even unless priced in the foreign currency.';

-- The value of an order: its items that are not cancelled, each by the item value rule, with
-- the order's price-table index for the foreign currency (0 without items).
CREATE OR REPLACE FUNCTION varno_ven.valor_pedido(p_sequencial_pedido double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce(sum(varno_ven_pkg_item_pedido.calcular_valor_total(i.expedido, i.tipo_unidade_medida,
                          i.quantidade_peso, i.valor_unitario, i.quantidade_expedido, i.quantidade,
                          i.peso_medio_estoque, pr.codigo_unidade_peso, pr.codigo_unidade_medida, pr.peso_liquido,
                          cfg.codigo_pais_empresa, tp.codigo_indice, cfg.moeda_estrangeira1, 2, i.desconto)), 0)
      FROM varno_ven.item_pedido i
      JOIN varno_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
      JOIN varno_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido
      LEFT JOIN varno_ven.tabela_preco tp ON tp.sequencial_tabela_preco = p.sequencial_tabela_preco
      LEFT JOIN varno.config_varno cfg ON true
     WHERE i.sequencial_pedido = p_sequencial_pedido::numeric
       AND coalesce(i.rotulo, ' ') <> 'CANCELADO' $$;
COMMENT ON FUNCTION varno_ven.valor_pedido(double precision)
  IS 'Returns the order value: the sum of its items that are not cancelled by the item value rule (0 without items).';

-- Value still to invoice of an order: quantity to invoice at the discounted unit price, each
-- item rounded with halves to even.
CREATE OR REPLACE FUNCTION varno_ven.valor_pedido_faturar(p_sequencial_pedido double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce(sum(varno.arredonda_par(coalesce(i.quantidade_faturar, 0)
                          * coalesce(i.valor_unitario, 0) * (100 - coalesce(i.desconto, 0)) * 0.01, 2)), 0)
      FROM varno_ven.item_pedido i
     WHERE i.sequencial_pedido = p_sequencial_pedido::numeric
       AND coalesce(i.rotulo, ' ') <> 'CANCELADO' $$;
COMMENT ON FUNCTION varno_ven.valor_pedido_faturar(double precision)
  IS 'Returns the order''s value to invoice (0 without items).';

-- Order weight: the items' shipped weight, else units times the product's gross weight, else the kilos.
CREATE OR REPLACE FUNCTION varno_ven.calcula_peso_itens_pedido(p_sequencial_pedido double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$
    SELECT sum(CASE WHEN coalesce(i.expedido, 0) = 1 AND coalesce(i.quantidade_peso, 0) > 0 THEN i.quantidade_peso
                    WHEN i.tipo_unidade_medida = 'U' THEN i.quantidade * coalesce(p.peso_bruto, 0)
                    ELSE i.quantidade END)
      FROM varno_ven.item_pedido i JOIN varno_ven.produto p ON p.sequencial_produto = i.sequencial_produto
     WHERE i.sequencial_pedido = p_sequencial_pedido::numeric
       AND coalesce(i.rotulo, ' ') <> 'CANCELADO' $$;
COMMENT ON FUNCTION varno_ven.calcula_peso_itens_pedido(double precision)
  IS 'Returns the order''s gross weight from its items (null without items).';

-- Before an item row is written: the product code follows the product key (a different code
-- given by the writer is refused), and the quantity to invoice follows the quantity whenever
-- this system sets or changes it (the invoicing outside the system lowers it afterwards).
CREATE OR REPLACE FUNCTION varno_ven.item_pedido_antes_gravar() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
DECLARE
  v_codigo varno_ven.produto.codigo_produto%TYPE;
BEGIN
  -- Without a key (or with a key of no product) the constraints refuse the row.
  SELECT p.codigo_produto INTO v_codigo FROM varno_ven.produto p WHERE p.sequencial_produto = NEW.sequencial_produto;
  IF FOUND THEN
    IF NEW.codigo_produto IS NOT NULL AND NEW.codigo_produto IS DISTINCT FROM v_codigo
       AND (TG_OP = 'INSERT' OR NEW.codigo_produto IS DISTINCT FROM OLD.codigo_produto) THEN
      PERFORM public.raise_application_error(-20110, format('O produto %s não é o produto %s do item.',
                                                            NEW.codigo_produto, NEW.sequencial_produto));
    END IF;
    NEW.codigo_produto := v_codigo;
  END IF;
  IF TG_OP = 'INSERT' OR NEW.quantidade IS DISTINCT FROM OLD.quantidade THEN
    NEW.quantidade_faturar := NEW.quantidade;
  END IF;
  RETURN NEW;
END $$;
COMMENT ON FUNCTION varno_ven.item_pedido_antes_gravar()
  IS 'Returns the item row with its product code and quantity to invoice; ORA-20110 for a code that is not the product''s.';

-- After items change: the order's stored total is the sum of its items, in the same transaction.
CREATE OR REPLACE FUNCTION varno_ven.item_pedido_total_pedido() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
DECLARE
  v_pedido numeric;
  v_total numeric;
BEGIN
  FOR v_pedido IN
    SELECT DISTINCT x FROM unnest(ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD.sequencial_pedido END,
                                        CASE WHEN TG_OP <> 'DELETE' THEN NEW.sequencial_pedido END]) x
     WHERE x IS NOT NULL
  LOOP
    -- Locked before summing: another session's items, once committed, are in the sum.
    PERFORM 1 FROM varno_ven.pedido WHERE sequencial_pedido = v_pedido FOR UPDATE;
    v_total := varno_ven.valor_pedido(v_pedido);
    UPDATE varno_ven.pedido SET valor_total = v_total
     WHERE sequencial_pedido = v_pedido AND valor_total IS DISTINCT FROM v_total;
  END LOOP;
  RETURN NULL;
END $$;
COMMENT ON FUNCTION varno_ven.item_pedido_total_pedido()
  IS 'Returns nothing; stores the value of the orders whose items changed as their VALOR_TOTAL.';

RESET ROLE;

DROP TRIGGER IF EXISTS item_pedido_antes_gravar ON varno_ven.item_pedido;
CREATE TRIGGER item_pedido_antes_gravar BEFORE INSERT OR UPDATE ON varno_ven.item_pedido
  FOR EACH ROW EXECUTE FUNCTION varno_ven.item_pedido_antes_gravar();
DROP TRIGGER IF EXISTS item_pedido_total_pedido ON varno_ven.item_pedido;
CREATE TRIGGER item_pedido_total_pedido AFTER INSERT OR UPDATE OR DELETE ON varno_ven.item_pedido
  FOR EACH ROW EXECUTE FUNCTION varno_ven.item_pedido_total_pedido();

GRANT EXECUTE ON FUNCTION varno.arredonda_par(numeric, integer),
  varno_ven_pkg_item_pedido.calcular_valor_total(double precision, text, double precision, double precision,
    double precision, double precision, double precision, text, text, double precision, double precision,
    double precision, double precision, double precision, double precision),
  varno_ven.valor_pedido(double precision), varno_ven.valor_pedido_faturar(double precision),
  varno_ven.calcula_peso_itens_pedido(double precision) TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_produto TO "VARNO_USER";

-- Turns a copy of the delivered database into one of the earlier layout:
-- three 项目表 rows and two 单价表 rows, without the second extra-dish group.
-- The counters are wound back too, as if the rows had never existed.
BEGIN;
DELETE FROM 项目表 WHERE 序号 = (SELECT max(序号) FROM 项目表);
DELETE FROM 单价表 WHERE 编号 = (SELECT max(编号) FROM 单价表);
UPDATE sqlite_sequence SET seq = (SELECT max(序号) FROM 项目表) WHERE name = '项目表';
UPDATE sqlite_sequence SET seq = (SELECT max(编号) FROM 单价表) WHERE name = '单价表';
COMMIT;

-- The delivered database devov.uvu: the six tables, their indexes and the fixed
-- rows of 项目表 and 单价表. Built with the sqlite3 shell at build time.
-- Column order is part of the contract: 单价表, 项目表 and PASSWORD are read
-- with "select *" and bound by position.
-- Date-times are text 'YYYY-MM-DD HH:MM:SS' so that they sort and compare as text.

PRAGMA encoding = 'UTF-8';
BEGIN;

-- Orders: one row per order; 合计 = 0 while the order is open.
CREATE TABLE 主体表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    时间 TEXT,
    桌号 TEXT DEFAULT '',  -- the clerk, not a table
    -- unit prices, in column order (青菜1/青菜2 before 盒饭1/盒饭2)
    扁肉单价 REAL DEFAULT 0, 蒸饺单价 REAL DEFAULT 0, 水饺单价 REAL DEFAULT 0, 炸饺单价 REAL DEFAULT 0,
    炸扁肉单价 REAL DEFAULT 0, 芋饺单价 REAL DEFAULT 0, 烧麦单价 REAL DEFAULT 0, 金包银单价 REAL DEFAULT 0,
    拌面单价 REAL DEFAULT 0, 清汤面单价 REAL DEFAULT 0, 猪肉面单价 REAL DEFAULT 0, 牛肉面单价 REAL DEFAULT 0,
    扁肉面单价 REAL DEFAULT 0, 清汤粉单价 REAL DEFAULT 0, 猪肉粉单价 REAL DEFAULT 0, 牛肉粉单价 REAL DEFAULT 0,
    排骨单价 REAL DEFAULT 0, 鸡肉单价 REAL DEFAULT 0, 鸭肉单价 REAL DEFAULT 0, 猪肚单价 REAL DEFAULT 0,
    猪脑单价 REAL DEFAULT 0, 猪心单价 REAL DEFAULT 0, 牛肉单价 REAL DEFAULT 0, 鸽子单价 REAL DEFAULT 0,
    青菜1单价 REAL DEFAULT 0, 青菜2单价 REAL DEFAULT 0, 盒饭1单价 REAL DEFAULT 0, 盒饭2单价 REAL DEFAULT 0,
    茶叶蛋单价 REAL DEFAULT 0, 卤鸡爪单价 REAL DEFAULT 0, 卤鸡翅单价 REAL DEFAULT 0, 卤鸡腿单价 REAL DEFAULT 0,
    -- quantities, same order
    扁肉数量 INTEGER DEFAULT 0, 蒸饺数量 INTEGER DEFAULT 0, 水饺数量 INTEGER DEFAULT 0, 炸饺数量 INTEGER DEFAULT 0,
    炸扁肉数量 INTEGER DEFAULT 0, 芋饺数量 INTEGER DEFAULT 0, 烧麦数量 INTEGER DEFAULT 0, 金包银数量 INTEGER DEFAULT 0,
    拌面数量 INTEGER DEFAULT 0, 清汤面数量 INTEGER DEFAULT 0, 猪肉面数量 INTEGER DEFAULT 0, 牛肉面数量 INTEGER DEFAULT 0,
    扁肉面数量 INTEGER DEFAULT 0, 清汤粉数量 INTEGER DEFAULT 0, 猪肉粉数量 INTEGER DEFAULT 0, 牛肉粉数量 INTEGER DEFAULT 0,
    排骨数量 INTEGER DEFAULT 0, 鸡肉数量 INTEGER DEFAULT 0, 鸭肉数量 INTEGER DEFAULT 0, 猪肚数量 INTEGER DEFAULT 0,
    猪脑数量 INTEGER DEFAULT 0, 猪心数量 INTEGER DEFAULT 0, 牛肉数量 INTEGER DEFAULT 0, 鸽子数量 INTEGER DEFAULT 0,
    青菜1数量 INTEGER DEFAULT 0, 青菜2数量 INTEGER DEFAULT 0, 盒饭1数量 INTEGER DEFAULT 0, 盒饭2数量 INTEGER DEFAULT 0,
    茶叶蛋数量 INTEGER DEFAULT 0, 卤鸡爪数量 INTEGER DEFAULT 0, 卤鸡翅数量 INTEGER DEFAULT 0, 卤鸡腿数量 INTEGER DEFAULT 0,
    -- other lines: 5 is the extra dishes' sum, 6 the deduction (negated)
    其它1 REAL DEFAULT 0, 其它2 REAL DEFAULT 0, 其它3 REAL DEFAULT 0,
    其它4 REAL DEFAULT 0, 其它5 REAL DEFAULT 0, 其它6 REAL DEFAULT 0,
    其它1数量 INTEGER DEFAULT 0, 其它2数量 INTEGER DEFAULT 0, 其它3数量 INTEGER DEFAULT 0,
    其它4数量 INTEGER DEFAULT 0, 其它5数量 INTEGER DEFAULT 0, 其它6数量 INTEGER DEFAULT 0,
    合计 REAL DEFAULT 0
);

-- Extra dishes: up to two rows per order, one per extra-dish group.
CREATE TABLE 暂存表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    时间 TEXT,
    桌号 TEXT DEFAULT '',  -- order 编号 (first group) or 'z' + first group row's 编号
    -- unit prices, in column order (青菜1/青菜2 before 盒饭1/盒饭2)
    扁肉单价 REAL DEFAULT 0, 蒸饺单价 REAL DEFAULT 0, 水饺单价 REAL DEFAULT 0, 炸饺单价 REAL DEFAULT 0,
    炸扁肉单价 REAL DEFAULT 0, 芋饺单价 REAL DEFAULT 0, 烧麦单价 REAL DEFAULT 0, 金包银单价 REAL DEFAULT 0,
    拌面单价 REAL DEFAULT 0, 清汤面单价 REAL DEFAULT 0, 猪肉面单价 REAL DEFAULT 0, 牛肉面单价 REAL DEFAULT 0,
    扁肉面单价 REAL DEFAULT 0, 清汤粉单价 REAL DEFAULT 0, 猪肉粉单价 REAL DEFAULT 0, 牛肉粉单价 REAL DEFAULT 0,
    排骨单价 REAL DEFAULT 0, 鸡肉单价 REAL DEFAULT 0, 鸭肉单价 REAL DEFAULT 0, 猪肚单价 REAL DEFAULT 0,
    猪脑单价 REAL DEFAULT 0, 猪心单价 REAL DEFAULT 0, 牛肉单价 REAL DEFAULT 0, 鸽子单价 REAL DEFAULT 0,
    青菜1单价 REAL DEFAULT 0, 青菜2单价 REAL DEFAULT 0, 盒饭1单价 REAL DEFAULT 0, 盒饭2单价 REAL DEFAULT 0,
    茶叶蛋单价 REAL DEFAULT 0, 卤鸡爪单价 REAL DEFAULT 0, 卤鸡翅单价 REAL DEFAULT 0, 卤鸡腿单价 REAL DEFAULT 0,
    -- quantities, same order
    扁肉数量 INTEGER DEFAULT 0, 蒸饺数量 INTEGER DEFAULT 0, 水饺数量 INTEGER DEFAULT 0, 炸饺数量 INTEGER DEFAULT 0,
    炸扁肉数量 INTEGER DEFAULT 0, 芋饺数量 INTEGER DEFAULT 0, 烧麦数量 INTEGER DEFAULT 0, 金包银数量 INTEGER DEFAULT 0,
    拌面数量 INTEGER DEFAULT 0, 清汤面数量 INTEGER DEFAULT 0, 猪肉面数量 INTEGER DEFAULT 0, 牛肉面数量 INTEGER DEFAULT 0,
    扁肉面数量 INTEGER DEFAULT 0, 清汤粉数量 INTEGER DEFAULT 0, 猪肉粉数量 INTEGER DEFAULT 0, 牛肉粉数量 INTEGER DEFAULT 0,
    排骨数量 INTEGER DEFAULT 0, 鸡肉数量 INTEGER DEFAULT 0, 鸭肉数量 INTEGER DEFAULT 0, 猪肚数量 INTEGER DEFAULT 0,
    猪脑数量 INTEGER DEFAULT 0, 猪心数量 INTEGER DEFAULT 0, 牛肉数量 INTEGER DEFAULT 0, 鸽子数量 INTEGER DEFAULT 0,
    青菜1数量 INTEGER DEFAULT 0, 青菜2数量 INTEGER DEFAULT 0, 盒饭1数量 INTEGER DEFAULT 0, 盒饭2数量 INTEGER DEFAULT 0,
    茶叶蛋数量 INTEGER DEFAULT 0, 卤鸡爪数量 INTEGER DEFAULT 0, 卤鸡翅数量 INTEGER DEFAULT 0, 卤鸡腿数量 INTEGER DEFAULT 0,
    -- other lines: 5 is the extra dishes' sum, 6 the deduction (negated)
    其它1 REAL DEFAULT 0, 其它2 REAL DEFAULT 0, 其它3 REAL DEFAULT 0,
    其它4 REAL DEFAULT 0, 其它5 REAL DEFAULT 0, 其它6 REAL DEFAULT 0,
    其它1数量 INTEGER DEFAULT 0, 其它2数量 INTEGER DEFAULT 0, 其它3数量 INTEGER DEFAULT 0,
    其它4数量 INTEGER DEFAULT 0, 其它5数量 INTEGER DEFAULT 0, 其它6数量 INTEGER DEFAULT 0,
    合计 REAL DEFAULT 0
);

-- Expenses: counts and amounts of the 38 expense items; 其它13 is the total.
CREATE TABLE 支出表 (
    名称A INTEGER PRIMARY KEY AUTOINCREMENT,
    名称B TEXT,
    名称C TEXT DEFAULT '',
    -- counts of items 1-32
    名称1 INTEGER DEFAULT 0, 名称2 INTEGER DEFAULT 0, 名称3 INTEGER DEFAULT 0, 名称4 INTEGER DEFAULT 0,
    名称5 INTEGER DEFAULT 0, 名称6 INTEGER DEFAULT 0, 名称7 INTEGER DEFAULT 0, 名称8 INTEGER DEFAULT 0,
    名称9 INTEGER DEFAULT 0, 名称10 INTEGER DEFAULT 0, 名称11 INTEGER DEFAULT 0, 名称12 INTEGER DEFAULT 0,
    名称13 INTEGER DEFAULT 0, 名称14 INTEGER DEFAULT 0, 名称15 INTEGER DEFAULT 0, 名称16 INTEGER DEFAULT 0,
    名称17 INTEGER DEFAULT 0, 名称18 INTEGER DEFAULT 0, 名称19 INTEGER DEFAULT 0, 名称20 INTEGER DEFAULT 0,
    名称21 INTEGER DEFAULT 0, 名称22 INTEGER DEFAULT 0, 名称23 INTEGER DEFAULT 0, 名称24 INTEGER DEFAULT 0,
    名称25 INTEGER DEFAULT 0, 名称26 INTEGER DEFAULT 0, 名称27 INTEGER DEFAULT 0, 名称28 INTEGER DEFAULT 0,
    名称29 INTEGER DEFAULT 0, 名称30 INTEGER DEFAULT 0, 名称31 INTEGER DEFAULT 0, 名称32 INTEGER DEFAULT 0,
    -- amounts of items 1-32
    名称33 REAL DEFAULT 0, 名称34 REAL DEFAULT 0, 名称35 REAL DEFAULT 0, 名称36 REAL DEFAULT 0,
    名称37 REAL DEFAULT 0, 名称38 REAL DEFAULT 0, 名称39 REAL DEFAULT 0, 名称40 REAL DEFAULT 0,
    名称41 REAL DEFAULT 0, 名称42 REAL DEFAULT 0, 名称43 REAL DEFAULT 0, 名称44 REAL DEFAULT 0,
    名称45 REAL DEFAULT 0, 名称46 REAL DEFAULT 0, 名称47 REAL DEFAULT 0, 名称48 REAL DEFAULT 0,
    名称49 REAL DEFAULT 0, 名称50 REAL DEFAULT 0, 名称51 REAL DEFAULT 0, 名称52 REAL DEFAULT 0,
    名称53 REAL DEFAULT 0, 名称54 REAL DEFAULT 0, 名称55 REAL DEFAULT 0, 名称56 REAL DEFAULT 0,
    名称57 REAL DEFAULT 0, 名称58 REAL DEFAULT 0, 名称59 REAL DEFAULT 0, 名称60 REAL DEFAULT 0,
    名称61 REAL DEFAULT 0, 名称62 REAL DEFAULT 0, 名称63 REAL DEFAULT 0, 名称64 REAL DEFAULT 0,
    -- counts, then amounts, of items 33-38
    其它1 INTEGER DEFAULT 0, 其它2 INTEGER DEFAULT 0, 其它3 INTEGER DEFAULT 0,
    其它4 INTEGER DEFAULT 0, 其它5 INTEGER DEFAULT 0, 其它6 INTEGER DEFAULT 0,
    其它7 REAL DEFAULT 0, 其它8 REAL DEFAULT 0, 其它9 REAL DEFAULT 0,
    其它10 REAL DEFAULT 0, 其它11 REAL DEFAULT 0, 其它12 REAL DEFAULT 0,
    其它13 REAL DEFAULT 0
);

-- Price lists, one row each; rows are picked by position in 编号 order.
CREATE TABLE 单价表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单价1 REAL DEFAULT 0, 单价2 REAL DEFAULT 0, 单价3 REAL DEFAULT 0, 单价4 REAL DEFAULT 0,
    单价5 REAL DEFAULT 0, 单价6 REAL DEFAULT 0, 单价7 REAL DEFAULT 0, 单价8 REAL DEFAULT 0,
    单价9 REAL DEFAULT 0, 单价10 REAL DEFAULT 0, 单价11 REAL DEFAULT 0, 单价12 REAL DEFAULT 0,
    单价13 REAL DEFAULT 0, 单价14 REAL DEFAULT 0, 单价15 REAL DEFAULT 0, 单价16 REAL DEFAULT 0,
    单价17 REAL DEFAULT 0, 单价18 REAL DEFAULT 0, 单价19 REAL DEFAULT 0, 单价20 REAL DEFAULT 0,
    单价21 REAL DEFAULT 0, 单价22 REAL DEFAULT 0, 单价23 REAL DEFAULT 0, 单价24 REAL DEFAULT 0,
    单价25 REAL DEFAULT 0, 单价26 REAL DEFAULT 0, 单价27 REAL DEFAULT 0, 单价28 REAL DEFAULT 0,
    单价29 REAL DEFAULT 0, 单价30 REAL DEFAULT 0, 单价31 REAL DEFAULT 0, 单价32 REAL DEFAULT 0,
    单价33 REAL DEFAULT 0, 单价34 REAL DEFAULT 0, 单价35 REAL DEFAULT 0, 单价36 REAL DEFAULT 0,
    单价37 REAL DEFAULT 0, 单价38 REAL DEFAULT 0
);

-- Name lists, one row each; rows are picked by position in 序号 order.
-- An empty name hides its slot.
CREATE TABLE 项目表 (
    序号 INTEGER PRIMARY KEY AUTOINCREMENT,
    项目1 TEXT DEFAULT '', 项目2 TEXT DEFAULT '', 项目3 TEXT DEFAULT '', 项目4 TEXT DEFAULT '',
    项目5 TEXT DEFAULT '', 项目6 TEXT DEFAULT '', 项目7 TEXT DEFAULT '', 项目8 TEXT DEFAULT '',
    项目9 TEXT DEFAULT '', 项目10 TEXT DEFAULT '', 项目11 TEXT DEFAULT '', 项目12 TEXT DEFAULT '',
    项目13 TEXT DEFAULT '', 项目14 TEXT DEFAULT '', 项目15 TEXT DEFAULT '', 项目16 TEXT DEFAULT '',
    项目17 TEXT DEFAULT '', 项目18 TEXT DEFAULT '', 项目19 TEXT DEFAULT '', 项目20 TEXT DEFAULT '',
    项目21 TEXT DEFAULT '', 项目22 TEXT DEFAULT '', 项目23 TEXT DEFAULT '', 项目24 TEXT DEFAULT '',
    项目25 TEXT DEFAULT '', 项目26 TEXT DEFAULT '', 项目27 TEXT DEFAULT '', 项目28 TEXT DEFAULT '',
    项目29 TEXT DEFAULT '', 项目30 TEXT DEFAULT '', 项目31 TEXT DEFAULT '', 项目32 TEXT DEFAULT '',
    项目33 TEXT DEFAULT '', 项目34 TEXT DEFAULT '', 项目35 TEXT DEFAULT '', 项目36 TEXT DEFAULT '',
    项目37 TEXT DEFAULT '', 项目38 TEXT DEFAULT ''
);

-- Table labels of open orders (PASSWORD = the order's 编号 as text); no key
-- column of its own, the rowid serves.
CREATE TABLE PASSWORD (
    USER TEXT DEFAULT '',
    PASSWORD TEXT DEFAULT '',
    ID TEXT DEFAULT ''
);

-- Every correction and deletion of an order or an expense: when, who, which
-- row, and the row before and after (JSON text; empty after a deletion).
CREATE TABLE 操作记录表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    时间 TEXT,
    操作员 TEXT,
    操作 TEXT,
    表名 TEXT,
    记录 INTEGER,
    修改前金额 REAL,
    修改后金额 REAL,
    修改前 TEXT,
    修改后 TEXT
);
CREATE INDEX 操作记录表_时间 ON 操作记录表 (时间);

-- The extra dishes of each settled order (its pair in 暂存表 goes at settlement): the
-- order's 编号, the extra-dish page (1, 2), the slot, quantity and price.
CREATE TABLE 售出加菜表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单号 INTEGER,
    页 INTEGER,
    位 INTEGER,
    数量 INTEGER,
    单价 REAL
);
CREATE INDEX 售出加菜表_单号 ON 售出加菜表 (单号);

-- The accounts: 账号 as typed, 键 what it is found by (a clerk's name case-folded, the
-- administrator's as typed), 口令 the digest, 管理员 1 for the one administrator.
-- Older books get it at their first start (CAccountBook makes it the same way).
CREATE TABLE 账户表 (
    账号 TEXT NOT NULL,
    键 TEXT NOT NULL,
    口令 TEXT NOT NULL,
    管理员 INTEGER NOT NULL,
    PRIMARY KEY (管理员, 键)
);

-- One row per close of a day: the day and clerk the report covered (empty for all),
-- when and by whom it was closed, the figures then, and the cash counted.
CREATE TABLE 日结表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    日期 TEXT,
    营业员 TEXT,
    时间 TEXT,
    操作员 TEXT,
    单数 INTEGER,
    营业额 REAL,
    支出 REAL,
    应有现金 REAL,
    实点现金 REAL,
    差额 REAL
);
CREATE INDEX 日结表_日期 ON 日结表 (日期);

-- The shop's tables, in the administrator's order (次序), for the ordering page's
-- table box and its overview of the dining room.
CREATE TABLE 桌台表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    桌名 TEXT,
    次序 INTEGER
);

-- The notes of orders for the kitchen: by order (单号) and slot (位置, 0 the whole
-- order). Older books get it at their first note (CDishNotes makes it the same way).
CREATE TABLE 点菜备注表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单号 INTEGER NOT NULL,
    位置 INTEGER NOT NULL,
    备注 TEXT
);
CREATE UNIQUE INDEX 点菜备注表_单号 ON 点菜备注表 (单号, 位置);

-- The administrator's quick notes, in 次序; without a row the eight defaults stand.
CREATE TABLE 口味备注表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    次序 INTEGER,
    备注 TEXT
);

-- The kitchen's slips: each made in the transaction of the order's change, waiting
-- (状态 0) until the till (终端) that took it printed it (状态 1); 补打 1 once it failed.
CREATE TABLE 厨房单表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单号 INTEGER,
    日期 TEXT,
    日号 INTEGER,
    时间 TEXT,
    终端 TEXT,
    打印机 TEXT,
    种类 TEXT,
    桌号 TEXT,
    营业员 TEXT,
    整单备注 TEXT,
    内容 TEXT,
    状态 INTEGER,
    补打 INTEGER
);
CREATE INDEX 厨房单表_待打 ON 厨房单表 (终端, 状态);
CREATE INDEX 厨房单表_日期 ON 厨房单表 (日期);
CREATE INDEX 厨房单表_单号 ON 厨房单表 (单号);

-- What each order's kitchen was last sent: a row per dish (位置 as on the slips) and
-- one at 位置 0 with the order's note, which says that the kitchen knows the order.
CREATE TABLE 厨房已送表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单号 INTEGER NOT NULL,
    位置 INTEGER NOT NULL,
    名称 TEXT,
    数量 INTEGER,
    备注 TEXT
);
CREATE UNIQUE INDEX 厨房已送表_单号 ON 厨房已送表 (单号, 位置);

-- The shop's details, one row, the same for every account and till: the receipt's
-- heading, telephone, welcome and web lines, the captions of the four menu groups and
-- the four expense groups. Null is never set (the program's default stands). Older
-- books get it at their first change (CShopBook makes it the same way).
CREATE TABLE 店铺表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    店名 TEXT,
    电话 TEXT,
    欢迎语 TEXT,
    网址 TEXT,
    菜单分类1 TEXT,
    菜单分类2 TEXT,
    菜单分类3 TEXT,
    菜单分类4 TEXT,
    支出分类1 TEXT,
    支出分类2 TEXT,
    支出分类3 TEXT,
    支出分类4 TEXT
);

-- The ways of payment the checkout offers, in the administrator's order; a way that
-- was used is hidden (隐藏 1), never removed. 现金 is always first.
CREATE TABLE 收款方式表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    名称 TEXT,
    次序 INTEGER,
    隐藏 INTEGER
);

-- What was paid for a settled order (单号 its 编号), one row per tender: the way, what
-- of the order it settled (金额), what was handed over (实收) and the change, with the
-- table the order was settled at, the cashier and the time. The settle leaves a row of
-- way '-' (the table, no money) until the checkout records the tenders.
CREATE TABLE 收款表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    单号 INTEGER,
    桌位 TEXT,
    方式 TEXT,
    金额 REAL,
    实收 REAL,
    找零 REAL,
    操作员 TEXT,
    时间 TEXT
);
CREATE INDEX 收款表_单号 ON 收款表 (单号);
CREATE INDEX 收款表_时间 ON 收款表 (时间);

-- One row per 交班: the clerk whose shift it was, from (开始) and to (时间), the figures
-- then, and the cash counted.
CREATE TABLE 交班表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    日期 TEXT,
    营业员 TEXT,
    开始 TEXT,
    时间 TEXT,
    单数 INTEGER,
    营业额 REAL,
    其它收款 REAL,
    应有现金 REAL,
    实点现金 REAL,
    差额 REAL
);
CREATE INDEX 交班表_日期 ON 交班表 (日期);

-- What tills handed over after working offline (books on a server): one row per action of
-- a till's journal, named by the till and its sequence ("3:17"), written in the transaction
-- that applied it, so that no action is applied twice; 订单 the order it ended on, 结果 the
-- server's numbers for the journal's own, 方式 补交, 照样应用 or 放弃. Made when missing.
CREATE TABLE 离线交接表 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    交接号 TEXT NOT NULL,
    订单 INTEGER,
    结果 TEXT,
    方式 TEXT,
    时间 TEXT
);
CREATE INDEX 离线交接表_交接号 ON 离线交接表 (交接号);

-- The provisional number ("L3-12") of each order a till opened offline, by the order's
-- number on the server. Made when missing.
CREATE TABLE 离线单号表 (
    编号 INTEGER PRIMARY KEY,
    离线单号 TEXT NOT NULL
);

-- The pages filter orders by day and by open state, extra-dish rows by their
-- owner, expenses by day, and table labels by order number.
CREATE INDEX 主体表_时间 ON 主体表 (时间);
CREATE INDEX 主体表_合计 ON 主体表 (合计);
CREATE INDEX 暂存表_桌号 ON 暂存表 (桌号);
CREATE INDEX 支出表_名称B ON 支出表 (名称B);
CREATE INDEX PASSWORD_PASSWORD ON PASSWORD (PASSWORD);

-- Name rows, in this order: expense items, first extra-dish group, main menu,
-- second extra-dish group. Empty expense names are slots not in use.
-- 1. Expense items.
INSERT INTO 项目表 VALUES (NULL,
    '面粉', '猪肉', '牛肉', '排骨', '鸡鸭', '鸽子', '鸡蛋', '扁肉皮',
    '大米', '面条米粉', '青菜', '食用油', '调料', '干货', '饮料', '卤料',
    '房租', '工资', '水费', '电费', '煤气', '电话网费', '卫生费', '税费',
    '餐具', '一次性用品', '洗涤用品', '维修', '设备', '交通', '广告', '招待',
    '杂费', '', '', '', '', '');
-- 2. First extra-dish group.
INSERT INTO 项目表 VALUES (NULL,
    '锅边', '鱼丸', '肉燕', '光饼', '葱饼', '油饼', '海蛎饼', '芋粿',
    '炒米粉', '炒面', '炒粉干', '蛋炒饭', '炒河粉', '肉丝面', '鸭汤粉', '拌粉干',
    '荔枝肉', '醉排骨', '红糟鸡', '炒花蛤', '卤大肠', '卤猪蹄', '卤豆干', '卤海带',
    '紫菜汤', '蛋花汤', '鱼丸汤', '肉燕汤', '酸辣汤', '花生汤', '八宝饭', '碗糕',
    '春卷', '煎包', '白粥', '米酒', '橙汁', '王老吉');
-- 3. Main menu; 37 carries the extra dishes' sum, 38 the deduction.
INSERT INTO 项目表 VALUES (NULL,
    '扁肉', '蒸饺', '水饺', '炸饺', '炸扁肉', '芋饺', '烧麦', '金包银',
    '拌面', '清汤面', '猪肉面', '牛肉面', '扁肉面', '清汤粉', '猪肉粉', '牛肉粉',
    '排骨汤', '鸡汤', '老鸭汤', '猪肚汤', '猪脑汤', '猪心汤', '牛肉汤', '鸽子汤',
    '盒饭', '大盒饭', '烫青菜', '炒青菜', '茶叶蛋', '卤鸡爪', '卤鸡翅', '卤鸡腿',
    '豆浆', '可乐', '啤酒', '矿泉水', '其它', '折让');
-- 4. Second extra-dish group, as the upgrade tool appends it.
INSERT INTO 项目表 VALUES (NULL,
    '品种七一', '品种七二', '品种七三', '品种七四', '品种七五', '品种七六', '品种七七', '品种七八',
    '品种七九', '品种八十', '品种八一', '品种八二', '品种八三', '品种八四', '品种八五', '品种八六',
    '品种八七', '品种八八', '品种八九', '品种九十', '品种九一', '品种九二', '品种九三', '品种九四',
    '品种九五', '品种九六', '品种九七', '品种九八', '品种九九', '品种一百', '品种百一', '品种百二',
    '品种百三', '品种百四', '品种百五', '品种百六', '品种百七', '品种百八');

-- Price rows, in this order: first extra-dish group, main menu, second
-- extra-dish group (36-38 there are typed amounts).
-- 1. First extra-dish group.
INSERT INTO 单价表 VALUES (NULL,
    5.0, 6.0, 8.0, 2.0, 2.5, 2.0, 4.0, 3.0,
    10.0, 10.0, 10.0, 10.0, 12.0, 10.0, 12.0, 5.0,
    22.0, 25.0, 20.0, 18.0, 16.0, 18.0, 5.0, 4.0,
    4.0, 5.0, 8.0, 10.0, 6.0, 4.5, 6.0, 3.0,
    2.0, 2.0, 1.5, 8.0, 5.0, 4.5);
-- 2. Main menu; 37 and 38 have no price of their own.
INSERT INTO 单价表 VALUES (NULL,
    6.0, 6.0, 7.0, 6.0, 7.0, 6.0, 5.0, 6.0,
    4.5, 6.0, 10.0, 12.0, 9.0, 6.0, 10.0, 12.0,
    12.0, 12.0, 13.0, 12.0, 10.0, 12.0, 15.0, 18.0,
    15.0, 18.0, 5.0, 6.0, 1.5, 3.0, 5.0, 6.5,
    2.5, 3.5, 6.0, 2.0, 0.0, 0.0);
-- 3. Second extra-dish group, as the upgrade tool appends it.
INSERT INTO 单价表 VALUES (NULL,
    2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0,
    2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0,
    2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0,
    2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0,
    2.0, 2.0, 2.0, 0.0, 0.0, 0.0);

-- The delivered tables.
INSERT INTO 桌台表 (桌名, 次序) VALUES
    ('1号', 1), ('2号', 2), ('3号', 3), ('4号', 4), ('5号', 5), ('6号', 6), ('7号', 7),
    ('8号', 8), ('9号', 9), ('10号', 10), ('11号', 11), ('12号', 12), ('外卖', 13);
INSERT INTO 收款方式表 (名称, 次序, 隐藏) VALUES
    ('现金', 1, 0), ('微信', 2, 0), ('支付宝', 3, 0), ('银行卡', 4, 0);

COMMIT;

"""The shipped economy as design parameters: writes the tab-separated tables under content/tables/.

Run from the repository root:  python3 tools/economy/design.py [--content DIR]
(--content writes into another content folder, e.g. a copy; tools/economy/check_current.py uses it to
check that the committed files are what this script writes.)
The tables are committed; tests read them through the game's own parsers, and build/app/carts-sim
plays them through.
"""
import math
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLES = os.path.join(ROOT, "content", "tables")

# name, purchase cost, income of one service at product level 0, service interval (s), first product
# upgrade price, product icons (five products from the levels in PRODUCT_LEVELS)
DEPARTMENTS = [
    ("department_fruits", 10, 1, 3.0, 4, "🍎🍌🥕🍉🍍"),
    ("department_bakery", 250, 6, 3.5, 60, "🍞🥐🥖🥨🎂"),
    ("department_dairy", 4_000, 40, 4.0, 900, "🥛🧀🧈🥚🍦"),
    ("department_drinks", 60_000, 260, 4.0, 13_000, "💧🧃🍵☕🥤"),
    ("department_meat", 700_000, 1_700, 4.5, 150_000, "🌭🥓🍗🥩🍖"),
    ("department_fish", 5_000_000, 11_000, 4.5, 1_700_000, "🐟🦐🦀🦞🦪"),
    ("department_sweets", 25_000_000, 72_000, 5.0, 17_000_000, "🍬🍫🍭🍩🍪"),
    ("department_electronics", 60_000_000, 470_000, 5.0, 70_000_000, "🔋🎧📱💻📺"),
]
PRODUCT_LEVELS = [0, 10, 25, 50, 100]
PRODUCT_MAX_LEVEL = 100
PRODUCT_COST_GROWTH = 1.09     # price of the next product level
PRODUCT_INCOME_STEP = 0.12     # income grows by this share of the base per level
PRODUCT_JUMP = 2.0             # and doubles with every new product

SPEED_LEVELS = 25
SPEED_FLOOR = 0.3              # intervals shrink toward this share of the base
SPEED_RATE = 0.9
SPEED_COST_GROWTH = 1.15
SPEED_FIRST_COST_SHARE = 2.0   # first speed level costs this many times the first product level

WORKER_PRICE_SHARES = [3, 30, 300]   # prices of workers 2, 3, 4 as multiples of the department's cost

# cash desks: purchase cost, first speed level price
CASHIERS = [
    ("cashier_1", 15, 10),
    ("cashier_2", 2_000, 400),
    ("cashier_3", 120_000, 25_000),
    ("cashier_4", 8_000_000, 1_600_000),
    ("cashier_5", 150_000_000, 30_000_000),
    ("cashier_6", 3_000_000_000, 600_000_000),
]
CASH_INTERVAL = 6.0

PARKING_PLACES = 4             # at level 0
PARKING_LEVELS = 36            # one place a level: 5 .. 40
PARKING_FIRST_COST = 3
PARKING_COST_GROWTH = 1.15
CAR_INTERVAL = 8.0             # seconds between cars at billboard level 0
BILLBOARD_LEVELS = 50
BILLBOARD_FLOOR = 1.2
BILLBOARD_RATE = 0.93
BILLBOARD_FIRST_COST = 1       # the start has one coin
BILLBOARD_COST_GROWTH = 1.15


def nice(x):
    """Two or three significant digits, as a designer writes prices."""
    if x < 100:
        return round(x, 0) if x >= 10 else round(x, 1)
    digits = int(math.floor(math.log10(x))) - 1
    return round(x / 10 ** digits) * 10 ** digits


def precise(x):
    """Three significant digits: incomes must rise from one level to the next."""
    if x == 0:
        return 0
    digits = int(math.floor(math.log10(abs(x)))) - 2
    return round(x / 10 ** digits) * 10 ** digits if digits > 0 else round(x, -digits)


def fmt(x):
    if abs(x - round(x)) < 1e-9:
        return str(int(round(x)))
    return ("%.3f" % x).rstrip("0").rstrip(".")


def product_income(base, level):
    jumps = sum(1 for p in PRODUCT_LEVELS[1:] if level >= p)
    return base * (1 + PRODUCT_INCOME_STEP * level) * PRODUCT_JUMP ** jumps


def speed_coef(level):
    return SPEED_FLOOR + (1 - SPEED_FLOOR) * SPEED_RATE ** level


def car_interval(level):
    return BILLBOARD_FLOOR + (CAR_INTERVAL - BILLBOARD_FLOOR) * BILLBOARD_RATE ** level


def write(name, rows):
    os.makedirs(TABLES, exist_ok=True)
    with open(os.path.join(TABLES, name), "w", encoding="utf-8") as f:
        f.write("\n".join("\t".join(str(c) for c in row) for row in rows) + "\n")


def products_table():
    header = [""]
    for d in DEPARTMENTS:
        header += [d[0], ""]
    rows = [header]
    for level in range(1, PRODUCT_MAX_LEVEL + 1):
        row = [level]
        for _, _, income, _, first, _ in DEPARTMENTS:
            row += [fmt(nice(first * PRODUCT_COST_GROWTH ** (level - 1))), fmt(precise(product_income(income, level)))]
        rows.append(row)
    return rows


def speed_table():
    keys = [d[0] for d in DEPARTMENTS] + [c[0] for c in CASHIERS]
    firsts = [d[4] * SPEED_FIRST_COST_SHARE for d in DEPARTMENTS] + [c[2] for c in CASHIERS]
    rows = [[""] + keys + ["value"]]
    for level in range(1, SPEED_LEVELS + 1):
        rows.append([level] + [fmt(nice(f * SPEED_COST_GROWTH ** (level - 1))) for f in firsts]
                    + [fmt(round(speed_coef(level), 3))])
    return rows


def workers_table():
    rows = [[""] + [d[0] for d in DEPARTMENTS]]
    for level, share in enumerate(WORKER_PRICE_SHARES, start=1):
        rows.append([level] + [fmt(nice(d[1] * share)) for d in DEPARTMENTS])
    return rows


def parking_tables():
    size = [["", "parking", ""]]
    for level in range(1, PARKING_LEVELS + 1):
        size.append([level, fmt(nice(PARKING_FIRST_COST * PARKING_COST_GROWTH ** (level - 1))), PARKING_PLACES + level])
    board = [["", "billboard", ""]]
    for level in range(1, BILLBOARD_LEVELS + 1):
        board.append([level, fmt(nice(BILLBOARD_FIRST_COST * BILLBOARD_COST_GROWTH ** (level - 1))),
                      fmt(round(car_interval(level), 2))])
    return size, board


def buildings_table():
    groups = ["firstupgrades", "secondupgrades", "thirdupgrades"]
    sub = ["tablename", "tablekey", "currency", "valuetype", "valuetarget", "stageiterator", "autogenerate"]
    head = ["name", "costcurrency", "costvalue", "incomecurrency", "incomevalue", "incomeinterval", "autogenerate",
            "requirement"]
    row0 = list(head)
    row1 = [""] * len(head)
    for g in groups:
        row0 += [g] + [""] * (len(sub) - 1)
        row1 += sub
    rows = [row0, row1]

    def up(table, key, vtype, target, stage=0):
        return [table, key, "coins", vtype, target, stage, 0]

    rows.append(["parking", "coins", 0, "coins", PARKING_PLACES, CAR_INTERVAL, "false", ""]
                + up("parking_size", "parking", "value", "income")
                + up("billboard", "billboard", "value", "time"))
    previous = ""
    for name, cost, income, interval, _, _ in DEPARTMENTS:
        rows.append([name, "coins", cost, "coins", income, fmt(interval), "false",
                     ("building " + previous) if previous else ""]
                    + up("products", name, "value", "income", 25)
                    + up("speed", name, "coef", "time")
                    + up("workers", name, "unknown", "income"))
        previous = name
    previous = ""
    for name, cost, _ in CASHIERS:
        rows.append([name, "coins", cost, "coins", 0, fmt(CASH_INTERVAL), "false",
                     ("building " + previous) if previous else ""]
                    + up("speed", name, "coef", "time"))
        previous = name
    # every line as long as the header: a short line is an error of the table
    return [row + [""] * (len(row0) - len(row)) for row in rows]


def main():
    write("products.tsv", products_table())
    write("speed.tsv", speed_table())
    write("workers.tsv", workers_table())
    size, board = parking_tables()
    write("parking_size.tsv", size)
    write("billboard.tsv", board)
    write("buildings.tsv", buildings_table())
    write("quests.tsv", quests_table())
    write_assets()


# The quest line. The first five are the tutorial's steps: billboard, parking size, first department,
# first cash desk, one more. (type, building, data, reward currency, reward value); rewards in coins fund
# the next goal, the service milestones pay hard currency for the talent shop.
QUESTS = [
    ("upgrade", "parking", [2, 1], "coins", 12),
    ("upgrade", "parking", [2, 0], "coins", 15),
    ("build", "department_fruits", [], "coins", 15),
    ("build", "cashier_1", [], "coins", 25),
    ("upgrade", "department_fruits", [5, 0], "coins", 30),
    ("service", "", [20], "hard", 10),
    ("upgrade", "parking", [6, 1], "coins", 40),
    ("build", "department_bakery", [], "coins", 120),
    ("upgrade", "department_bakery", [5, 0], "coins", 150),
    ("upgrade", "parking", [8, 0], "coins", 200),
    ("upgrade", "department_fruits", [11, 0], "coins", 300),
    ("build", "cashier_2", [], "coins", 600),
    ("service", "", [100], "hard", 15),
    ("upgrade", "cashier_1", [5, 0], "coins", 800),
    ("upgrade", "department_fruits", [2, 2], "coins", 1000),
    ("build", "department_dairy", [], "coins", 2000),
    ("upgrade", "parking", [16, 1], "coins", 2500),
    ("upgrade", "department_bakery", [11, 0], "coins", 3000),
    ("service", "", [300], "hard", 20),
    ("upgrade", "department_dairy", [11, 0], "coins", 8000),
    ("build", "cashier_3", [], "coins", 20000),
    ("build", "department_drinks", [], "coins", 25000),
    ("upgrade", "parking", [20, 0], "coins", 30000),
    ("upgrade", "department_fruits", [26, 0], "coins", 40000),
    ("upgrade", "department_drinks", [11, 0], "coins", 60000),
    ("service", "", [1000], "hard", 25),
    ("build", "department_meat", [], "coins", 300000),
    ("upgrade", "department_bakery", [10, 1], "coins", 350000),
    ("build", "cashier_4", [], "coins", 1000000),
    ("upgrade", "department_meat", [11, 0], "coins", 1200000),
    ("upgrade", "department_dairy", [3, 2], "coins", 1500000),
    ("build", "department_fish", [], "coins", 4000000),
    ("service", "", [3000], "hard", 30),
    ("upgrade", "department_fish", [11, 0], "coins", 8000000),
    ("upgrade", "parking", [37, 0], "coins", 10000000),
    ("build", "cashier_5", [], "coins", 50000000),
    ("build", "department_sweets", [], "coins", 60000000),
    ("upgrade", "department_sweets", [11, 0], "coins", 100000000),
    ("service", "", [10000], "hard", 40),
    ("build", "department_electronics", [], "coins", 800000000),
    ("upgrade", "department_electronics", [11, 0], "coins", 1500000000),
    ("build", "cashier_6", [], "coins", 5000000000),
    ("upgrade", "department_electronics", [26, 0], "coins", 8000000000),
    ("service", "", [30000], "hard", 50),
    ("upgrade", "department_fruits", [101, 0], "coins", 20000000000),
]


def quests_table():
    rows = [["id", "type", "buildingname", "order", "rewardcurrency", "rewardvalue", "data"]]
    for i, (kind, building, data, currency, reward) in enumerate(QUESTS):
        rows.append([i + 1, kind, building, i, currency, fmt(reward)] + [str(d) for d in data])
    return rows





# ---- data assets and the translation table --------------------------------------------------------

import json  # noqa: E402

CONTENT = os.path.join(ROOT, "content")

DEPARTMENT_TEXTS = {
    "department_fruits": ("Fruit & Veg", "Фрукты и овощи", "Fresh from the farm every morning.", "Свежее с фермы каждое утро.",
                          ["Apples", "Bananas", "Carrots", "Watermelons", "Pineapples"],
                          ["Яблоки", "Бананы", "Морковь", "Арбузы", "Ананасы"]),
    "department_bakery": ("Bakery", "Пекарня", "Warm bread smells like money.", "Тёплый хлеб пахнет деньгами.",
                          ["Bread", "Croissants", "Baguettes", "Pretzels", "Cakes"],
                          ["Хлеб", "Круассаны", "Багеты", "Крендели", "Торты"]),
    "department_dairy": ("Dairy", "Молочный отдел", "Milk, cheese and everything cold.", "Молоко, сыр и всё холодное.",
                         ["Milk", "Cheese", "Butter", "Eggs", "Ice cream"],
                         ["Молоко", "Сыр", "Масло", "Яйца", "Мороженое"]),
    "department_drinks": ("Drinks", "Напитки", "Something for every thirst.", "Для любой жажды.",
                          ["Water", "Juice", "Tea", "Coffee", "Soda"],
                          ["Вода", "Сок", "Чай", "Кофе", "Газировка"]),
    "department_meat": ("Butcher", "Мясной отдел", "The best cuts in town.", "Лучшая вырезка в городе.",
                        ["Sausages", "Bacon", "Chicken", "Steaks", "Ham"],
                        ["Сосиски", "Бекон", "Курица", "Стейки", "Окорок"]),
    "department_fish": ("Seafood", "Морепродукты", "Caught this morning.", "Выловлено сегодня утром.",
                        ["Fish", "Shrimps", "Crabs", "Lobsters", "Oysters"],
                        ["Рыба", "Креветки", "Крабы", "Лобстеры", "Устрицы"]),
    "department_sweets": ("Sweets", "Сладости", "Nobody leaves without a treat.", "Никто не уйдёт без сладкого.",
                          ["Candies", "Chocolate", "Lollipops", "Donuts", "Cookies"],
                          ["Конфеты", "Шоколад", "Леденцы", "Пончики", "Печенье"]),
    "department_electronics": ("Electronics", "Электроника", "Gadgets for the whole family.", "Гаджеты для всей семьи.",
                               ["Batteries", "Headphones", "Phones", "Laptops", "TVs"],
                               ["Батарейки", "Наушники", "Телефоны", "Ноутбуки", "Телевизоры"]),
}

WORLDS = [
    # name, cost (coins), multiplier, scene, icon, en, ru, en description, ru description
    ("world_1", 0, 1, "world_1", "🏪", "Corner Shop", "Магазин у дома", "Where it all begins.", "С чего всё начинается."),
    ("world_2", 200e9, 3, "world_2", "🏬", "Mall", "Торговый центр", "Three times the income.", "Доход втрое больше."),
    ("world_3", 5e12, 10, "world_3", "🏙", "Hypermarket", "Гипермаркет", "Ten times the income.", "Доход в десять раз больше."),
]

VIPS = [
    ("vip_rockstar", "🎸", "Rock star", "Рок-звезда"),
    ("vip_chef", "👨‍🍳", "Famous chef", "Знаменитый шеф"),
    ("vip_astronaut", "🧑‍🚀", "Astronaut", "Космонавт"),
    ("vip_grandma", "👵", "Rich grandma", "Богатая бабушка"),
    ("vip_detective", "🕵", "Detective", "Детектив"),
]

# Buffs the boosters grant: (name, icon, seconds, [(param type, value)], en, ru, en text, ru text)
# param types: 0 coin income, 1 heart income, 2 money box seconds, 3 cash speed, 4 department speed
BUFFS = [
    ("service_buff", "⚡", 300, [(4, -0.5), (3, -0.5)], "Rush hour", "Час пик",
     "Departments and cash desks work twice as fast for 5 minutes.",
     "Отделы и кассы работают вдвое быстрее 5 минут."),
    ("income_buff", "💰", 600, [(0, 1.0)], "Double income", "Двойной доход",
     "Every customer pays twice for 10 minutes.", "Каждый покупатель платит вдвое 10 минут."),
]

# Talents of the talent shop, prices in hard currency: (name, icon, param type, values per level, prices,
# en, ru, en description, ru description). Levels are not cumulative: each level's value replaces the last.
TALENTS = [
    ("talent_money_box", "🐷", 2, [3600, 7200, 14400, 28800], [5, 15, 30, 60], "Money box", "Копилка",
     "Holds more hours of income.", "Вмещает больше часов дохода."),
    ("talent_income", "💵", 0, [0.1, 0.25, 0.5, 0.75, 1.0], [5, 10, 20, 40, 80], "Prices", "Цены",
     "Every customer pays more.", "Каждый покупатель платит больше."),
    ("talent_department_speed", "🏃", 4, [-0.05, -0.1, -0.15, -0.2], [5, 15, 30, 60], "Fast staff", "Быстрый персонал",
     "Departments serve faster.", "Отделы обслуживают быстрее."),
    ("talent_cash_speed", "🧾", 3, [-0.05, -0.1, -0.15, -0.2], [5, 15, 30, 60], "Fast cashiers", "Быстрые кассиры",
     "Cash desks serve faster.", "Кассы обслуживают быстрее."),
]

UI_TEXTS = {
    # key: (en, ru) — the keys the game's code and screens ask for
    "department_lock": ("Buy the previous department first", "Сначала купите предыдущий отдел"),
    "department_upgrade_0": ("Products", "Товары"),
    "department_upgrade_0_descr": ("Better products, more income per customer", "Товары лучше — доход с покупателя выше"),
    "department_upgrade_1": ("Service speed", "Скорость обслуживания"),
    "department_upgrade_1_descr": ("Staff serve customers faster", "Персонал обслуживает быстрее"),
    "department_upgrade_2": ("Staff", "Персонал"),
    "department_upgrade_2_descr": ("One more worker serves at once", "Ещё один работник обслуживает одновременно"),
    "parking_upgrade_0": ("Parking places", "Парковочные места"),
    "parking_upgrade_0_descr": ("More cars can park at once", "Больше машин могут встать одновременно"),
    "parking_upgrade_1": ("Advertising", "Реклама"),
    "parking_upgrade_1_descr": ("Cars come more often", "Машины приезжают чаще"),
    "advertisement_product_0": ("Billboard", "Билборд"),
    "advertisement_product_0_descr": ("A bigger billboard brings more cars", "Больше билборд — больше машин"),
    "max_lvl": ("Max level", "Макс. уровень"),
    "lvl": ("Lvl", "Ур."),
    "lvl_habitat": ("Lvl {0}", "Ур. {0}"),
    "h": ("h", "ч"),
    "min": ("min", "мин"),
    "sec": ("sec", "сек"),
    "max": ("max", "макс"),
    "per": ("per", "за"),
    "places": ("places", "мест"),
    "customers_per_min": ("customers/min", "покупателей/мин"),
    "customers/min": ("customers/min", "покупателей/мин"),
    "upgrade": ("Upgrade", "Улучшить"),
    "hire": ("Hire", "Нанять"),
    "cashes": ("Cash desks", "Кассы"),
    "cashier_new": ("New cash desk", "Новая касса"),
    "cashier_new_description": ("Customers pay faster with one more cash desk", "С ещё одной кассой покупатели платят быстрее"),
    "buy_window_title": ("Departments", "Отделы"),
    "no_money": ("Not enough money", "Недостаточно денег"),
    "ad_not_ready": ("The video is not ready yet", "Видео ещё не готово"),
    "vip_message": ("A VIP guest wants to shop here! Watch a video to let them in.", "VIP-гость хочет сделать покупки! Посмотрите видео, чтобы впустить его."),
    "vip_accept": ("Let in", "Впустить"),
    "music": ("Music", "Музыка"),
    "sound": ("Sound", "Звук"),
    "on": ("On", "Вкл"),
    "off": ("Off", "Выкл"),
    "parking": ("Parking", "Парковка"),
    "parking_descr": ("Cars of your customers stand here", "Здесь стоят машины покупателей"),
    "customers_booster_title": ("Bus tour", "Автобусная экскурсия"),
    "customers_booster_message": ("A bus full of customers is on its way. Watch a video to bring it here.", "Автобус с покупателями уже в пути. Посмотрите видео, чтобы он приехал к вам."),
    "customers_booster_reward": ("+{0} customers", "+{0} покупателей"),
    "service_booster_reward": ("Twice as fast for 5 minutes", "Вдвое быстрее 5 минут"),
    "income_booster_reward": ("Double income for 10 minutes", "Двойной доход 10 минут"),
    "Loading save data": ("Loading save data", "Загрузка сохранения"),
    "Loading balance data": ("Loading balance data", "Загрузка данных"),
    "Loading localization": ("Loading localization", "Загрузка перевода"),
    "Loading game scene": ("Loading the store", "Загрузка магазина"),
    "Not enough money": ("Not enough money", "Недостаточно денег"),
    "Max Level": ("Max Level", "Макс. уровень"),
    "money_box": ("Money box", "Копилка"),
    "money_box_descr": ("Your store earned this while you were away", "Ваш магазин заработал это, пока вас не было"),
    "collect": ("Collect", "Забрать"),
    "talents": ("Talents", "Таланты"),
    "new_world": ("New store", "Новый магазин"),
    "advert_break": ("Advert break", "Рекламная пауза"),
    "advert_break_descr": ("Your reward comes when the break is over", "Награда будет, когда пауза закончится"),
    "advert_break_left": ("{0} s", "{0} с"),
    "close": ("Close", "Закрыть"),
    "quest_reward": ("Quest complete!", "Задание выполнено!"),
    "watch": ("Watch", "Смотреть"),
    "money_box_x2": ("x2 for a video", "x2 за видео"),
    "money_box_time": ("Time away", "Время отсутствия"),
    "money_box_capacity": ("Holds, min", "Вмещает, мин"),
    "money_box_waiting": ("Checking…", "Проверка…"),
}

QUEST_TEXTS = {
    # (type, upgrade index or None, building or ""): (en, ru); "{0}" is the quest's count
    ("upgrade", 1, "parking"): ("Raise the billboard to level {0}", "Поднимите билборд до уровня {0}"),
    ("upgrade", 0, "parking"): ("Add parking places: level {0}", "Расширьте парковку до уровня {0}"),
    ("service", None, ""): ("Serve {0} customers", "Обслужите {0} покупателей"),
}


def dump(path, value):
    full = os.path.join(CONTENT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write("\n")


def table_asset(path, rows_file, kind, **extra):
    asset = {"type": kind, "dataUrl": "", "timeout": 5, "fetchBehaviour": "Manual", "rowsFile": rows_file}
    asset.update(extra)
    dump(path, asset)


def write_assets():
    buildings = ["parking"] + [d[0] for d in DEPARTMENTS] + [c[0] for c in CASHIERS]
    for name, _, _, _, _, icons in DEPARTMENTS:
        short = name.split("_", 1)[1]
        dump("Data/World/Products/" + short,
             {"set": [{"RequiredLevel": lvl, "Icon": icon} for lvl, icon in zip(PRODUCT_LEVELS, icons)]})
        dump("Data/World/Buildings/" + name,
             {"kind": "department", "Icon": icons[0], "WorkerIcon": "🧑‍🍳" if short == "bakery" else "🧑",
              "ProductsSet": "Data/World/Products/" + short, "UpgradeIcons": [icons[0], "⏱", "🧑"]})
    for name, _, _ in CASHIERS:
        dump("Data/World/Buildings/" + name, {"kind": "building", "Icon": "🧾", "UpgradeIcons": ["⏱"]})
    dump("Data/World/Buildings/parking", {"kind": "building", "Icon": "🅿", "UpgradeIcons": ["🚗", "🪧"]})
    table_asset("Data/World/BuildingsInfos", "tables/buildings.tsv", "BuildingsInfos",
                buildings=["Data/World/Buildings/" + b for b in buildings])
    for t, kind in (("products", "BalanceTableBase"), ("speed", "BalanceTableCommonValues"),
                    ("workers", "BalanceTableOneValues"), ("parking_size", "BalanceTableBase"),
                    ("billboard", "BalanceTableBase")):
        table_asset("Data/BalanceTables/Tables/" + t, "tables/%s.tsv" % t, kind)
    dump("Data/BalanceTables/BalanceTables", {"tablesUrl": "Data/BalanceTables/Tables", "tables": []})
    table_asset("Data/World/CustomersTimings", "tables/customers_timings.tsv", "CustomersTimings")
    table_asset("Data/Quests/QuestsInfos", "tables/quests.tsv", "QuestsInfos")
    table_asset("Data/World/CreaturesInfos", "tables/creatures.tsv", "CreaturesInfos", creatures=[
        {"Name": "hamster", "Icon": "🐹", "BaseIPS": {"Type": 0, "Value": 1}, "Cost": "coins",
         "TableValueType": "coef", "BalanceTable": "speed", "BalanceTableKey": "department_fruits", "Group": 0},
        {"Name": "cat", "Icon": "🐈", "BaseIPS": {"Type": 0, "Value": 5}, "Cost": "coins",
         "TableValueType": "coef", "BalanceTable": "speed", "BalanceTableKey": "department_bakery", "Group": 1},
    ])
    write("creatures.tsv", [["name", "costcurrency", "ipscurrency", "ipsvalue", "tablevaluetype", "tablename",
                             "tablekey", "group", "buff1", ""],
                            ["hamster", "coins", "coins", 1, "coef", "speed", "department_fruits", 0, "", ""],
                            ["cat", "coins", "coins", 5, "coef", "speed", "department_bakery", 1, "coins", 0.05]])

    dump("Data/World/Customers/vip_customers",
         {"Infos": [{"Name": n, "Icon": i, "Visual": "Prefabs/Customers/" + n} for n, i, _, _ in VIPS]})
    for index, (name, cost, mult, scene, icon, *_texts) in enumerate(WORLDS, start=1):
        dump("Data/World/Customers/customers_%d" % index, {
            "customerBase": "Prefabs/Customers/CustomerBase",
            "defaultCustomerVisuals": ["Prefabs/Customers/Visual_%d" % k for k in range(1, 7)],
            "customerCarBase": "Prefabs/Cars/CustomerCarBase",
            "carVisuals": ["Prefabs/Cars/Visual_%d" % k for k in range(1, 6)],
            "bus": "Prefabs/Cars/Bus", "vipCar": "Prefabs/Cars/VipCar",
            "vipCustomers": "Data/World/Customers/vip_customers", "CustomersSize": 1.0})
        dump("Data/World/Worlds/" + name, {"Icon": icon, "Cost": {"Type": 0, "Value": cost}, "Multiplier": mult,
                                           "Scene": scene, "Customers": "Data/World/Customers/customers_%d" % index})
    dump("Data/World/Worlds", {"worlds": ["Data/World/Worlds/" + w[0] for w in WORLDS]})

    for name, icon, seconds, values, *_ in BUFFS:
        dump("Data/Bonuses/Buffs/" + name, {"type": "ParamBuff", "Icon": icon, "TimeSeconds": seconds,
                                            "Values": [{"Type": t, "Value": v} for t, v in values]})
    dump("Data/Bonuses/Buffs", {"Items": ["Data/Bonuses/Buffs/" + b[0] for b in BUFFS]})
    talent_rows = [["id", "value", "price"]]
    for name, icon, ptype, values, prices, *_ in TALENTS:
        dump("Data/Bonuses/Talents/" + name, {
            "type": "ParamTalent", "Icon": icon, "prices": [{"Type": 3, "Value": p} for p in prices],
            "Values": [{"Values": [{"Type": ptype, "Value": v}]} for v in values]})
        for k, (v, p) in enumerate(zip(values, prices)):
            talent_rows.append([name if k == 0 else "", fmt(v), "%s hard" % fmt(p)])
    write("talents.tsv", talent_rows)
    table_asset("Data/Bonuses/TalentsList", "tables/talents.tsv", "TalentsList",
                Talents=["Data/Bonuses/Talents/" + t[0] for t in TALENTS])
    dump("Data/Bonuses/Talents", {"list": "Data/Bonuses/TalentsList"})

    table_asset("Localization/general", "tables/general.tsv", "LocalizationTable")
    write("general.tsv", translations())


def translations():
    rows = [["key", "en", "ru"]]
    seen = set()

    def add(key, en, ru):
        if key in seen:
            return
        seen.add(key)
        rows.append([key, keep_number_with_word(en), keep_number_with_word(ru)])

    for key, (en, ru) in UI_TEXTS.items():
        add(key, en, ru)
    for name, (en, ru, den, dru, products_en, products_ru) in DEPARTMENT_TEXTS.items():
        add(name, en, ru)
        add(name + "_descr", den, dru)
        add("total_income_" + name, en + " income", "Доход: " + ru)
        short = name.split("_", 1)[1]
        for i, (pen, pru) in enumerate(zip(products_en, products_ru)):
            add("%s_%d" % (short, i), pen, pru)
            add("%s_%d_descr" % (short, i), "Sells %s" % pen.lower(), "Продаёт: %s" % pru.lower())
    add("total_income_parking", "Parking", "Парковка")
    for k, (name, _, _) in enumerate(CASHIERS, start=1):
        add(name, "Cash desk %d" % k, "Касса %d" % k)
        add(name + "_descr", "Customers pay here", "Здесь покупатели платят")
        add(name + "_upgrade_0", "Cashier speed", "Скорость кассира")
        add(name + "_upgrade_0_descr", "The cashier serves faster", "Кассир обслуживает быстрее")
    for name, cost, mult, scene, icon, en, ru, den, dru in WORLDS:
        add(name, en, ru)
        add(name + "_descr", den, dru)
    for name, icon, en, ru in VIPS:
        add(name, en, ru)
    for name, icon, seconds, values, en, ru, den, dru in BUFFS:
        add(name, en, ru)
        add(name + "_description", den, dru)
    for name, icon, ptype, values, prices, en, ru, den, dru in TALENTS:
        add(name, en, ru)
        add(name + "_descr", den, dru)
    for kind, building, data, _, _ in QUESTS:
        if kind == "build":
            key = "quest_Build_" + building
            if "cashier" in building:
                en = "Open cash desk %s" % building.split("_")[1]
                ru = "Откройте кассу %s" % building.split("_")[1]
            else:
                en = "Open the %s department" % display_en(building)
                ru = "Откройте отдел «%s»" % display_ru(building)
        elif kind == "service":
            key = "quest_Service_" + building
            en, ru = QUEST_TEXTS[("service", None, "")]
        else:
            index = data[1]
            key = "quest_Upgrade_%d_%s" % (index, building)
            if building == "parking":
                en, ru = QUEST_TEXTS[("upgrade", index, "parking")]
            elif "cashier" in building:
                en = "Raise the speed of %s to level {0}" % display_en(building)
                ru = "Поднимите скорость: %s, до уровня {0}" % display_ru(building)
            else:
                what_en = ["products", "service speed", "staff"][index]
                what_ru = ["товары", "скорость", "персонал"][index]
                en = "%s: %s to level {0}" % (display_en(building), what_en)
                ru = "%s: %s до уровня {0}" % (display_ru(building), what_ru)
        add(key, quest_title(kind, building, data, "en"), quest_title(kind, building, data, "ru"))
        add(key + "_descr", en, ru)
    # lines added to the table by hand (keys of later screens) stay
    path = os.path.join(TABLES, "general.tsv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f.read().split("\n")[1:]:
                cells = line.split("\t")
                if cells[0].strip() and cells[0] not in seen:
                    add(cells[0], cells[1] if len(cells) > 1 else "", cells[2] if len(cells) > 2 else "")
    return rows


# "level {0}" keeps together: a line never wraps between the word and its number.
LEVEL_WORD_BEFORE_NUMBER = re.compile(r"(?i)\b(level|lvl|уровн[а-я]*|ур\.) (\{\d+\})")


def keep_number_with_word(text):
    return LEVEL_WORD_BEFORE_NUMBER.sub("\\1\u00a0\\2", text)


def quest_title(kind, building, data, lang):
    show = display_en if lang == "en" else display_ru
    if kind == "service":
        return "Customers" if lang == "en" else "Покупатели"
    if kind == "build":
        return show(building)
    if building == "parking":
        return ["Parking places", "Billboard"][data[1]] if lang == "en" else ["Парковка", "Билборд"][data[1]]
    return show(building)


def display_en(building):
    if building in DEPARTMENT_TEXTS:
        return DEPARTMENT_TEXTS[building][0]
    return "Cash desk %s" % building.split("_")[1] if "cashier" in building else "Parking"


def display_ru(building):
    if building in DEPARTMENT_TEXTS:
        return DEPARTMENT_TEXTS[building][1]
    return "Касса %s" % building.split("_")[1] if "cashier" in building else "Парковка"


def set_content(folder):
    global CONTENT, TABLES
    CONTENT = os.path.abspath(folder)
    TABLES = os.path.join(CONTENT, "tables")


if __name__ == "__main__":
    import argparse

    parser = argparse.ArgumentParser(description="Writes the economy's tables, assets and translations.")
    parser.add_argument("--content", help="the content folder to write into (default: the repository's)")
    args = parser.parse_args()
    if args.content:
        set_content(args.content)
    main()

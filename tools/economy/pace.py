"""Plays the shipped economy through with the world's flow model and a greedy player.

Run from the repository root:  python3 tools/economy/pace.py [--hours H] [--log-minutes M]
It reads content/tables/*.tsv (the rows the game ships) and prints the pace: when each building is
bought, the income per minute, and a log of the first minutes. content/README.md quotes its output.

Model (as the game computes its income per second): customers per minute through the store are the
smallest of the cars per minute (60 / car interval), the cash desks' capacity (60 / interval each), and
what the parking places hold (places / average stay x 60); each department takes the flow left by those
before it up to its capacity (60 / interval x workers) and earns its income per service for it. The
player: 1 coin at the start; quests in their order, each reward collected a few seconds after the goal
is reached; at every moment the player buys the purchase that pays for itself soonest, counting the
wait for the money.
"""
import argparse
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLES = os.path.join(ROOT, "content", "tables")

# Seconds the player needs around a step: reading a popup and tapping, a quest's reward popup.
PURCHASE_SECONDS = 3
QUEST_REWARD_SECONDS = 8
TUTORIAL_STEP_SECONDS = 12  # the tutorial flies the camera and the new player reads the quest
# Saving for the next world, the player still buys what pays for itself within this many seconds.
SAVING_PAYBACK = 4 * 3600


def read(name):
    with open(os.path.join(TABLES, name), encoding="utf-8") as f:
        return [line.rstrip("\r").split("\t") for line in f.read().split("\n") if line.strip()]


def level_rows(rows):
    return [r for r in rows if r[0].strip().isdigit()]


def base_table(name):
    rows = read(name)
    keys = {}
    c = 1
    while c < len(rows[0]) and rows[0][c].strip():
        keys[rows[0][c]] = c
        c += 2
    out = {}
    for key, col in keys.items():
        out[key] = [(float(r[col]), float(r[col + 1])) for r in level_rows(rows)]
    return out


def common_table(name):
    rows = read(name)
    vcol = rows[0].index("value")
    out = {}
    for c in range(1, vcol):
        out[rows[0][c]] = [(float(r[c]), float(r[vcol])) for r in level_rows(rows)]
    return out


def one_table(name):
    rows = read(name)
    return {rows[0][c]: [(float(r[c]), 0.0) for r in level_rows(rows)] for c in range(1, len(rows[0]))
            if rows[0][c].strip()}


class Catalogue:
    def __init__(self):
        self.tables = {"products": base_table("products.tsv"), "speed": common_table("speed.tsv"),
                       "workers": one_table("workers.tsv"), "parking_size": base_table("parking_size.tsv"),
                       "billboard": base_table("billboard.tsv")}
        rows = read("buildings.tsv")
        head = rows[0]
        sub = rows[1]
        self.buildings = {}
        self.order = []
        for r in rows[2:]:
            r = r + [""] * (len(head) - len(r))
            b = {"name": r[0], "cost": float(r[2]), "income": float(r[4]), "interval": float(r[5]),
                 "requirement": r[7].split(" ")[1] if r[7].strip() else None, "upgrades": []}
            for g in ("firstupgrades", "secondupgrades", "thirdupgrades"):
                c = head.index(g)
                cells = dict(zip(sub[c:c + 7], r[c:c + 7]))
                if any(v.strip() for v in cells.values()):
                    b["upgrades"].append(cells)
            self.buildings[b["name"]] = b
            self.order.append(b["name"])
        q = read("quests.tsv")
        qh = q[0]
        self.quests = []
        for r in q[1:]:
            d = dict(zip(qh, r))
            data = r[qh.index("data"):] if len(r) > qh.index("data") else []
            self.quests.append({"type": d["type"], "building": d["buildingname"], "order": int(d["order"]),
                                "currency": d["rewardcurrency"], "reward": float(d["rewardvalue"]),
                                "data": [int(x) for x in data if x.strip()]})
        self.quests.sort(key=lambda x: x["order"])
        timings = {r[0].lower(): r[1:] for r in read("customers_timings.tsv")}
        avg = lambda k: (float(timings[k][0]) + float(timings[k][1])) / 2
        self.enter, self.between, self.exit = avg("movetoenter"), avg("movebetweendepartments"), avg("movetoexit")

    def curve(self, upgrade):
        return self.tables[upgrade["tablename"]][upgrade["tablekey"]]

    def value(self, name, levels, target):
        b = self.buildings[name]
        base = b["income"] if target == "income" else b["interval"]
        sums = {}
        for u, lv in zip(b["upgrades"], levels):
            if lv <= 0 or u["valuetarget"] != target:
                continue
            curve = self.curve(u)
            sums.setdefault(u["valuetype"], 0.0)
            sums[u["valuetype"]] += curve[min(lv, len(curve)) - 1][1]
        result = sums.get("value", base)
        if "coef" in sums:
            result *= sums["coef"]
        return result


class Store:
    def __init__(self, cat, multiplier=1.0):
        self.cat = cat
        self.bonus = 1 + multiplier if multiplier > 1 else 1.0
        self.owned = {}  # name -> levels, in purchase order
        self.served = 0.0

    def kind(self, name):
        return "department" if "department" in name else "cashier" if "cashier" in name else "parking"

    def ips(self, owned=None):
        owned = self.owned if owned is None else owned
        cat = self.cat
        if "parking" not in owned:
            return 0.0, 0.0
        cashes = [n for n in owned if self.kind(n) == "cashier"]
        deps = [n for n in owned if self.kind(n) == "department"]
        if not cashes:
            return 0.0, 0.0
        p = owned["parking"]
        places = round(cat.value("parking", p, "income"))
        car = cat.value("parking", p, "time")
        cash_flow = sum(60 / cat.value(c, owned[c], "time") for c in cashes)
        flow = min(60 / car, cash_flow)
        # average stay (the customers controller's formula)
        f, avg, visits = flow, 0.0, 0.0
        for d in deps:
            w = workers(owned[d])
            b = 60 / cat.value(d, owned[d], "time") * w
            share = b / f if b < f else 1
            avg += share * cat.value(d, owned[d], "time") / w
            visits += share
            if b < f:
                f = b
        avg += sum(cat.value(c, owned[c], "time") for c in cashes) / len(cashes)
        avg += visits * cat.between + cat.enter + cat.exit
        flow = min(flow, places / avg * 60)
        total = 0.0
        f = flow
        for d in deps:
            w = workers(owned[d])
            interval = cat.value(d, owned[d], "time")
            b = 60 / interval * w
            loading = 1 if b < f else f / b
            if b < f:
                f = b
            total += cat.value(d, owned[d], "income") * self.bonus / interval * w * loading
        return total, flow

    def options(self):
        cat = self.cat
        out = []
        for name in cat.order:
            b = cat.buildings[name]
            if name in self.owned:
                for i, u in enumerate(b["upgrades"]):
                    lv = self.owned[name][i]
                    curve = cat.curve(u)
                    if lv < len(curve):
                        out.append(("upgrade", name, i, curve[lv][0]))
            elif name != "parking" and (b["requirement"] is None or b["requirement"] in self.owned):
                if self.kind(name) == "cashier" and not any(self.kind(n) == "department" for n in self.owned):
                    continue
                out.append(("buy", name, None, b["cost"]))
        return out

    def apply(self, option, owned=None):
        owned = self.owned if owned is None else owned
        kind, name, index, _ = option
        if kind == "buy":
            owned[name] = [0] * len(self.cat.buildings[name]["upgrades"])
        else:
            owned[name][index] += 1

    def preview(self, option):
        copy = {k: list(v) for k, v in self.owned.items()}
        self.apply(option, copy)
        return self.ips(copy)[0]


def workers(levels):
    return levels[2] + 1 if len(levels) > 2 else 1


def quest_done(store, q):
    if q["type"] == "build":
        return q["building"] in store.owned
    if q["type"] == "service":
        return store.served - q.get("baseline", 0) >= q["data"][0]
    lv = store.owned.get(q["building"])
    index = q["data"][1] if len(q["data"]) > 1 else 0
    return lv is not None and lv[index] + 1 >= q["data"][0]


def play(hours, log_minutes, multiplier=1.0, start_coins=1.0, quests=True, world_cost=None):
    """world_cost: once every department is owned, the player saves for the next world and buys only
    what pays for itself within SAVING_PAYBACK; the run ends when the wallet holds the world's cost."""
    cat = Catalogue()
    store = Store(cat, multiplier)
    store.owned["parking"] = [0, 0]
    wallet = start_coins - cat.buildings["parking"]["cost"]
    hard = 0.0
    t = 0.0
    busy_until = 0.0
    events = []
    qi = 0
    quest_ready_at = None
    firsts = {}
    log = []
    next_sample = 0
    ips, flow = store.ips()
    end = hours * 3600
    dt = 1.0
    while t < end:
        # the quest line
        if quests and qi < len(cat.quests):
            q = cat.quests[qi]
            if q["type"] == "service" and "baseline" not in q:
                q["baseline"] = store.served
            if quest_ready_at is None and quest_done(store, q):
                quest_ready_at = t + QUEST_REWARD_SECONDS + (TUTORIAL_STEP_SECONDS if qi < 5 else 0)
            if quest_ready_at is not None and t >= quest_ready_at:
                if q["currency"] == "hard":
                    hard += q["reward"]
                else:
                    wallet += q["reward"]
                events.append((t, "quest %d (%s) collected: %s %s" % (
                    qi + 1, describe(q), fmt_money(q["reward"]), "hard" if q["currency"] == "hard" else "coins")))
                qi += 1
                quest_ready_at = None
                continue
        saving = world_cost is not None and all(n in store.owned for n in cat.order if "department" in n)
        if saving and wallet >= world_cost:
            events.append((t, "the next world's %s coins are saved" % fmt_money(world_cost)))
            firsts["next world"] = t
            break
        if t >= busy_until:
            best, best_score = None, None
            for opt in store.options():
                gain = store.preview(opt) - ips
                cost = opt[3]
                # the quest's goal comes first during the tutorial (it points the player there)
                # and afterwards while the goal costs no more than twenty minutes of income
                goal = quests and qi < len(cat.quests) and matches(cat.quests[qi], opt) and (
                    qi < 5 or cost <= wallet + ips * 1200)
                # a store earns nothing before it has a department and a cash desk: those come first
                if not any(store.kind(n) == "cashier" for n in store.owned) and opt[0] == "buy":
                    goal = goal or store.kind(opt[1]) == (
                        "cashier" if any(store.kind(n) == "department" for n in store.owned) else "department")
                if gain <= 1e-12 and not goal:
                    continue
                if saving and not goal and cost / max(gain, 1e-12) > SAVING_PAYBACK:
                    continue
                wait = max(0.0, (cost - wallet) / ips) if ips > 0 else (0 if cost <= wallet else math.inf)
                score = wait + (cost / gain if gain > 1e-12 else 0)
                if goal:
                    score = wait if cost > wallet else -1
                if best_score is None or score < best_score:
                    best, best_score = opt, score
            if (best is None or best[3] > wallet) and ips > 0:
                # nothing to do until the money is there: skip ahead (at most a minute, for the log)
                need = best[3] if best is not None else (world_cost if saving else wallet + ips * 60)
                step = min(max(1.0, (need - wallet) / ips), 60.0, max(1.0, next_sample - t))
                wallet += ips * step
                store.served += flow / 60 * step
                t += step
                while t >= next_sample:
                    log.append((next_sample, ips * 60, wallet, flow))
                    next_sample += 60 if next_sample < 3600 else 600
                continue
            if best is not None and best[3] <= wallet:
                wallet -= best[3]
                store.apply(best)
                ips, flow = store.ips()
                busy_until = t + PURCHASE_SECONDS
                key = best[1] if best[0] == "buy" else None
                if key and key not in firsts:
                    firsts[key] = t
                    events.append((t, "bought %s for %s" % (key, fmt_money(best[3]))))
                elif t < log_minutes * 60:
                    events.append((t, "%s %s level %d for %s" % (
                        best[1], upgrade_name(best), store.owned[best[1]][best[2]], fmt_money(best[3]))))
                continue
        wallet += ips * dt
        store.served += flow / 60 * dt
        t += dt
        while t >= next_sample:
            log.append((next_sample, ips * 60, wallet, flow))
            next_sample += 60 if next_sample < 3600 else 600
    return firsts, events, log, store, wallet, hard


def describe(q):
    if q["type"] == "build":
        return "open " + q["building"]
    if q["type"] == "service":
        return "serve %d customers" % q["data"][0]
    index = q["data"][1] if len(q["data"]) > 1 else 0
    what = upgrade_name(("upgrade", q["building"], index, 0))
    # the parking counts from its first level; other buildings show level + 1
    level = q["data"][0] - 1 if q["building"] == "parking" else q["data"][0]
    return "%s %s to level %d" % (q["building"], what, level)


def matches(q, opt):
    if q["type"] == "build":
        return opt[0] == "buy" and opt[1] == q["building"]
    if q["type"] == "upgrade":
        index = q["data"][1] if len(q["data"]) > 1 else 0
        return opt[0] == "upgrade" and opt[1] == q["building"] and opt[2] == index
    return False


def upgrade_name(opt):
    names = {"parking": ["size", "billboard"]}
    if opt[1] in names:
        return names[opt[1]][opt[2]]
    if "cashier" in opt[1]:
        return "speed"
    return ["product", "speed", "workers"][opt[2]]


def fmt_money(x):
    for size, suffix in ((1e12, "T"), (1e9, "B"), (1e6, "M"), (1e3, "K")):
        if x >= size:
            return "%.3g%s" % (x / size, suffix)
    return "%.3g" % x


def clock(t):
    t = int(t)
    if t < 3600:
        return "%d:%02d" % (t // 60, t % 60)
    return "%dh%02d" % (t // 3600, t % 3600 // 60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--hours", type=float, default=30)
    ap.add_argument("--log-minutes", type=float, default=10)
    args = ap.parse_args()
    firsts, events, log, store, wallet, hard = play(args.hours, args.log_minutes)
    print("## First %d minutes\n" % args.log_minutes)
    print("| time | what happens |\n|---|---|")
    for t, text in events:
        if t <= args.log_minutes * 60:
            print("| %s | %s |" % (clock(t), text))
    print("\n## Buildings\n\n| building | bought at |\n|---|---|")
    for name, t in sorted(firsts.items(), key=lambda kv: kv[1]):
        print("| %s | %s |" % (name, clock(t)))
    print("\n## Income\n\n| time | coins per minute | customers per minute | wallet |\n|---|---|---|---|")
    for t, per_min, w, flow in log:
        if t in (120, 300, 600, 1800, 3600) or (t > 3600 and t % 7200 == 0):
            print("| %s | %s | %.1f | %s |" % (clock(t), fmt_money(per_min), flow, fmt_money(w)))
    print("\nAfter %g h of play: %s coins in the wallet, %g hard currency from quests." % (
        args.hours, fmt_money(wallet), hard))

    worlds = []
    for name in ("world_1", "world_2", "world_3"):
        with open(os.path.join(ROOT, "content", "Data", "World", "Worlds", name + ".json"), encoding="utf-8") as f:
            w = json.load(f)
        worlds.append((name, w["Cost"]["Value"], w["Multiplier"]))
    print("\n## Next worlds\n")
    print("| from | to | its price | saved after |\n|---|---|---|---|")
    start = 1.0
    for (name, _, mult), (nxt, cost, _) in zip(worlds, worlds[1:]):
        firsts, _, log, _, wallet, _ = play(400, 0, multiplier=mult, start_coins=start, quests=(name == "world_1"),
                                            world_cost=cost)
        when = firsts.get("next world")
        print("| %s (x%g) | %s | %s | %s |" % (name, mult, nxt, fmt_money(cost), clock(when) if when else "never"))
        # the player arrives with what a minute of the old store's income adds after the purchase
        start = max(1000.0, log[-1][1] if log else 1000.0)


if __name__ == "__main__":
    main()

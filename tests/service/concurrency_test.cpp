// Several workstations on one database at the same moment: each workstation
// has a connection of its own and runs on a thread of its own; the threads
// are released together by a latch, many rounds per case. After every round
// a third connection checks what must hold whatever the order the database
// chose: one live booking per table and sitting, one seating per opened
// table, stock = start - everything settled + everything stocked in, every
// item of a settled seating settled and billed, every settled item on the
// bill its checkout showed and in TOTALCO (or the settlement refused with
// nothing changed), every order reported saved billed or still open, nothing
// lost on a member card, and every workstation finishing without a failure;
// two writes that lock the same rows both finish without a second run after
// a deadlock, even when each is held inside its transaction until the other
// has taken its first of those rows, one
// stock row per goods item, one row per name, and no booking or join of a
// table that no longer exists.
//
// SQLite admits one writer at a time (a write transaction takes the
// database's write lock when it begins), so on SQLite the writes of a round
// simply run one after the other and these races prove little there; the
// servers, with their row locks, are where these tests bite.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/drink_purchase_window.h"
#include "backoffice/drinks_stock.h"
#include "backoffice/goods_stock.h"
#include "core/decimal.h"
#include "core/shared_services.h"
#include "masterdata/member_top_up.h"
#include "service/booking_cancellation.h"
#include "service/seating_model.h"
#include "service/seating_rules.h"
#include "service/settlement.h"
#include "tests/support/seating_rows.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

using core::Decimal;
using platform::Database;
using platform::DbParams;
using platform::DbValue;

namespace service {
namespace {

constexpr int rounds = 200;
// The races of writes that lock rows in opposite orders: on today's servers
// a deadlock costs up to a second before one side is chosen.
constexpr int opposite_rounds = 60;
// Seatings that are already open use day, the date the fixture also puts on the clock. The
// bookings of the first test use booked_day, one day later.
constexpr char day[] = "2012-3-5";
constexpr char booked_day[] = "2012-3-6";
constexpr char evening[] = "晚上";

// Leaves ten serials per round: round 7 with desk 1 gives 201203050071, and round 8 starts at
// 201203050080. The desk number must stay below 10, or it would run into the serials of the next
// round.
std::string serial_of(int round, int desk) { return std::to_string(201203050000LL + round * 10 + desk); }
// Tells rounds apart by number and roles by prefix, so tables, drinks or cards that live in the
// same test each need a prefix of their own.
std::string name_of(const char* prefix, int round) { return prefix + std::to_string(round); }

// Holds two desks inside their transactions, each right after its first
// write that starts with one of the given texts (the write that takes the
// first of the rows both want), until the other desk holds its first such
// write too. Two writes that take those rows in opposite orders then hold one
// each and wait for each other's: a deadlock in every round, not only when
// the timing happens to bring one. Two writes that take them in one order
// cannot both get there: the second waits in the database for the first
// one's lock, and the first goes on as soon as the checking connection sees
// a desk waiting for a lock. On SQLite, whose write transaction holds the
// whole database from its begin, nobody is held.
class LockRendezvous {
public:
    LockRendezvous(Database& monitor, std::vector<std::string> writes) : monitor_(monitor), writes_(std::move(writes)) {
        const std::string dbms = monitor.dbms_name();
        // MariaDB's information_schema.innodb_trx is a copy renewed only
        // after a tenth of a second without readers, which a poll never
        // leaves it: its engine status is read live instead.
        if (dbms.find("PostgreSQL") != std::string::npos)
            lock_waits_ =
                "select count(*) from pg_stat_activity where wait_event_type='Lock' and datname=current_database();";
        else if (dbms.find("SQLite") == std::string::npos)
            lock_waits_ = "show engine innodb status;";
    }
    // Holds this thread's desk once, at its first write of the rows.
    void hold_on_this_thread() {
        if (lock_waits_.empty()) return;
        platform::observe_written_statements_on_this_thread([this, held = false](const std::string& statement) mutable {
            if (held) return;
            for (const std::string& write : writes_)
                if (statement.rfind(write, 0) == 0) held = true;
            if (held) arrive_and_wait();
        });
    }
    // False on SQLite, where nobody is held.
    bool holds() const { return !lock_waits_.empty(); }
    // Rounds in which a desk was held, both desks held at once, and rounds
    // whose holds never ended (the test then fails instead of hanging).
    int held_rounds() const { return held_rounds_; }
    int both_held() const { return both_held_; }
    int stuck() const { return stuck_; }
    // Ready for the next round.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        arrived_ = 0;
        released_ = false;
    }

private:
    void arrive_and_wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (++arrived_ == 1) ++held_rounds_;
        if (arrived_ == 2 && !released_) ++both_held_;
        if (arrived_ == 2) released_ = true;
        changed_.notify_all();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!released_) {
            if (someone_waits_for_a_lock()) {
                released_ = true;
            } else if (std::chrono::steady_clock::now() > give_up) {
                ++stuck_;
                released_ = true;
            } else {
                changed_.wait_for(lock, std::chrono::milliseconds(2));
            }
        }
        changed_.notify_all();
    }
    // A failed look counts as a wait: the held desk goes on.
    bool someone_waits_for_a_lock() {
        auto rs = monitor_.query(lock_waits_);
        if (rs->failed() || rs->is_empty()) return true;
        if (lock_waits_.rfind("show", 0) == 0)
            return rs->read_field("Status").text().find("TRX HAS BEEN WAITING") != std::string::npos;
        return rs->read_field(1).text() != "0";
    }

    Database& monitor_;
    const std::vector<std::string> writes_;
    std::string lock_waits_;  // counts the sessions waiting for a lock; empty on SQLite
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool released_ = false;
    int held_rounds_ = 0;
    int both_held_ = 0;
    int stuck_ = 0;
};

class ConcurrencyTest : public test::WindowTest {
protected:
    // Runs before each test. A fatal failure in the base set-up only returns from that function,
    // so it is checked here before going on. If a connection can't be opened, the assertion ends
    // the set-up and googletest skips the test body but still calls TearDown.
    void SetUp() override {
        test::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui.clock.moment = QDateTime(QDate(2012, 3, 5), QTime(18, 7, 9));
        for (int i = 0; i < 2; ++i) {
            desks_.push_back(std::make_unique<Database>());
            ASSERT_TRUE(desks_.back()->open(test::test_connection_text())) << desks_.back()->last_error();
        }
    }
    // Destroys the two workstation connections before the base class tears down, so that none of
    // them is still around while the base undoes its own set-up.
    void TearDown() override {
        desks_.clear();
        test::WindowTest::TearDown();
    }

    // Takes 0 or 1, the two connections opened in SetUp; the index is not checked.
    Database& desk(int i) { return *desks_[i]; }

    // Runs each job on a thread of its own; the jobs start together.
    static void at_once(const std::vector<std::function<void()>>& jobs) {
        // The latch counts as many arrivals as there are jobs, so no job begins until every thread
        // is running. Without it the first thread could finish its work before the second had even
        // started, and the calls would seldom overlap.
        std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
        std::vector<std::thread> threads;
        // The threads hold references to the latch and to the caller's job objects, which is valid
        // only because every thread is joined before this function returns. An exception that
        // escapes a job would end the whole process, as with any std::thread.
        for (const auto& job : jobs)
            threads.emplace_back([&start, &job] {
                start.arrive_and_wait();
                job();
            });
        // Joining also makes everything the jobs wrote visible to the calling thread, so tests can
        // keep results in plain variables without atomics, provided each job writes only its own
        // slot.
        for (std::thread& thread : threads) thread.join();
    }

    // The assertion leaves only this function, not the test that called it: a failed insert marks
    // the test as failed, but the test runs on.
    void exec(const std::string& sql, const DbParams& params = {}) {
        ASSERT_TRUE(db().execute(sql, params)) << db().last_error() << "\n" << sql;
    }
    // The first field of the query's first record, read on the checking
    // connection.
    std::string value(const std::string& sql, const DbParams& params = {}) {
        // Fields are counted from 1. The check is an EXPECT because an ASSERT can't be used in a
        // function that returns a value, so after a failed query the field is still read.
        auto rs = db().query(sql, params);
        EXPECT_FALSE(rs->failed()) << db().last_error() << "\n" << sql;
        return rs->read_field(1).text();
    }
    // A sum over no rows is NULL in SQL, so the text parsed here can come from a NULL. The callers
    // that add up quantities count on that reading as zero.
    Decimal number(const std::string& sql, const DbParams& params = {}) { return Decimal::parse(value(sql, params)); }

    void add_table(const std::string& table, const std::string& status = table_free, const std::string& serial = {}) {
        test::add_dining_table(db(), {.name = table, .status = status, .serial = serial, .number = "T" + table});
    }
    // An open seating on its own table, with its items.
    struct Item {
        std::string kind, name, quantity, price;
    };
    void add_open_seating(const std::string& serial, const std::string& table, const std::vector<Item>& items) {
        add_table(table, table_in_use, serial);
        exec(
            "insert into list_booking_desk ([SERIALNUM],[CATEGORY],[STATUS],[BODATE],[NOONCAT],[WAITER]) "
            "values (?,?,?,?,?,?);",
            {serial, table, seating_open, DbValue::date(day), evening, "张三"});
        for (const Item& item : items) {
            const std::string total = (Decimal::parse(item.price) * Decimal::parse(item.quantity)).to_plain_text();
            test::add_seating_item(db(), {.serial = serial,
                                          .table = table,
                                          .status = item_ordered,
                                          .date = day,
                                          .kind = item.kind,
                                          .billing_type = flag_yes,
                                          .waiter = "张三",
                                          .category = category_of(item.kind),
                                          .name = item.name,
                                          .price = item.price,
                                          .quantity = item.quantity,
                                          .total = total,
                                          .discount = "1",
                                          .discounted = total,
                                          .checkout = flag_no});
        }
    }
    static std::string category_of(const std::string& kind) { return kind == kind_drink ? "啤酒" : "热菜"; }
    void add_drink_stock(const std::string& drink, const std::string& amount) {
        exec(
            "insert into list_drinks_num ([NUMER],[CATEGORY],[DRINKNAME],[AMOUNT],[UNIT],[SERIALNUM]) "
            "values (?,?,?,?,?,?);",
            {"D" + drink, "啤酒", drink, DbValue::decimal(amount), "瓶", "201203050000"});
    }
    Decimal drink_stock(const std::string& drink) {
        return number("select [AMOUNT] from list_drinks_num where [DRINKNAME]=?;", {drink});
    }
    void add_member(const std::string& card, const std::string& stored_value) {
        exec(
            "insert into list_member ([NUMER],[MEMNAME],[CARDNUM],[TODATE],[MSTATUS],[MGRADE],[CONSUNUME],"
            "[TOTPOINT],[STOVAAMO],[TOTACONSU],[MSPENDIN],[MCABACK],[MECENABLE],[HAVETODA],[AUTOUPAD],[APOINTER]) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
            {"M" + card, "会员" + card, card, DbValue::date("2026-12-21"), "正常", "普通", DbValue::decimal("0"),
             DbValue::decimal("0"), DbValue::decimal(stored_value), DbValue::decimal("0"), DbValue::decimal("0"),
             DbValue::decimal("0"), "Y", "N", "N", DbValue::decimal("0")});
    }
    std::string seating_status(const std::string& serial, const std::string& table) {
        return value("select [STATUS] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;", {serial, table});
    }

    // A booking of the table for the evening of the date.
    static BookingDetails evening_booking(const std::string& serial, const std::string& table,
                                          const std::string& date) {
        BookingDetails booking;
        booking.serial = serial;
        booking.table = table;
        booking.date = date;
        booking.period = evening;
        booking.time = "18:30";
        booking.guests = "4";
        booking.surname = "王";
        booking.phone = "139";
        booking.auto_cancel = flag_no;
        booking.grace_minutes = "10";
        return booking;
    }
    // The settlement of a seating as a checkout window asks for it: the bill
    // read on that till's connection when the window opened, its receivable
    // (the discounted items and the fees) received in full.
    static SettlementRequest settlement_of(Database& till, const std::string& serial, const std::string& table) {
        SettlementRequest request;
        request.serial = serial;
        request.table = table;
        request.amounts.waiter = "张三";
        request.amounts.cashier = "管理员";
        const std::optional<Bill> bill = read_bill(till, serial, table);
        EXPECT_TRUE(bill.has_value()) << till.last_error();
        if (bill) request.bill = *bill;
        Decimal receivable = request.bill.room_fee + request.bill.napkin_fee + request.bill.condiment_fee +
                             request.bill.takeaway_amount;
        for (const BilledItem& item : request.bill.items) receivable += item.discounted;
        request.amounts.receivable = request.amounts.received = receivable.to_amount_text();
        return request;
    }
    static OrderItem order_of(const std::string& serial, const std::string& table, const Item& item) {
        OrderItem order;
        order.serial = serial;
        order.table = table;
        order.date = day;
        order.kind = item.kind;
        order.waiter = "李四";
        order.category = category_of(item.kind);
        order.name = item.name;
        order.price = item.price;
        order.quantity = item.quantity;
        order.total = order.discounted = (Decimal::parse(item.price) * Decimal::parse(item.quantity)).to_plain_text();
        order.discount = "1";
        return order;
    }

    // True when a settled seating has every item settled, its totals equal to
    // what its items add up to, and its table freed; a left seating has its
    // table freed and no item still ordered; any other seating has no settled
    // item.
    bool seating_consistent(const std::string& serial, const std::string& table) {
        const DbParams key = {serial, table};
        const std::string status = seating_status(serial, table);
        const std::string table_status = value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {table});
        // A cancelled seating is judged first and on its own terms: its items need not be settled,
        // but none may remain ordered or preordered. An order that slipped in after the
        // cancellation would show up in this count.
        if (status == seating_cancelled)
            return table_status == table_free &&
                   number(
                       "select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and "
                       "[STATUS] in (?,?);",
                       {serial, table, item_ordered, item_preordered})
                       .is_zero();
        // Settled and unsettled items are counted separately because each status forbids a
        // different one: a settled seating may have no unsettled item, and one that is still open
        // may have no settled item.
        const Decimal unsettled = number(
            "select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [CHECKOUT]=?;",
            {serial, table, flag_no});
        const Decimal settled = number(
            "select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [CHECKOUT]=?;",
            {serial, table, flag_yes});
        // For a seating neither settled nor cancelled, a settled item would mean that a settlement
        // took effect only in part. Its table status and totals are not examined.
        if (status != seating_settled) return settled.is_zero();
        // Rows with a quantity of zero or less are left out of the sum, so only positive item rows
        // have to match the bill.
        const Decimal items = number(
            "select sum([BTOTAL]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [BNUMER]>?;",
            {serial, table, DbValue::integer(0)});
        // The bill keeps dishes and drinks in two columns. With a dish of 30 and a drink of 5
        // settled, the two must add up to 35; if the drink was marked settled but not billed, they
        // give 30 and the difference of 5 is caught.
        const Decimal billed =
            number("select [DISHESCO] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;", key) +
            number("select [BEVERACO] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;", key);
        return unsettled.is_zero() && (items - billed).is_zero() && table_status == table_free;
    }
    // The quantity of the drink settled on the seating.
    Decimal settled_quantity(const std::string& serial, const std::string& table, const std::string& drink) {
        return number(
            "select sum([BNUMER]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and "
            "[BNAME]=? and [CHECKOUT]=?;",
            {serial, table, drink, flag_yes});
    }

private:
    // The position in the vector is the workstation number. Each connection serves one job per
    // round, so no connection is used by two threads at the same time.
    std::vector<std::unique_ptr<Database>> desks_;
};

// ---------------------------------------------------------------- taking a table

// Two desks take one table for one date and meal period at once: a new
// booking on one desk, and on the other a second booking, a join to another
// seating, an edited booking moved onto the table, or a reservation's table
// change. At most one of them may hold it, and neither may fail.
TEST_F(ConcurrencyTest, OneTableIsTakenOnceForOneSitting) {
    // What the second workstation does while the first saves a new booking; the first job is the
    // same in all four cases.
    enum class Second { booking, join, edit, table_change };
    struct Case {
        const char* name;
        Second second;
        const char* prefix;
    };
    const Case cases[] = {{"two bookings", Second::booking, "甲"},
                          {"a booking and a join", Second::join, "乙"},
                          {"a booking and an edited booking", Second::edit, "寅"},
                          {"a booking and a reservation's table change", Second::table_change, "卯"}};
    for (const Case& c : cases) {
        int double_taken = 0;
        int failures = 0;
        for (int r = 0; r < rounds; ++r) {
            const std::string table = name_of(c.prefix, r);
            const std::string other_table = table + "旧";
            add_table(table);
            add_table(other_table);
            // The number picks the serial within the round: 0 is the first desk's booking, 1 the
            // reservation already standing on the other table, and 2 the second desk's new
            // booking.
            auto booking_of = [&](int i, const std::string& on_table) {
                return evening_booking(serial_of(r, i), on_table, booked_day);
            };
            // The edited or moved reservation, booked on another table.
            ASSERT_EQ(save_new_booking(db(), booking_of(1, other_table)), Claim::done);
            // The edit needs the row's ID, which is read back by table name alone. That finds the
            // right row because the other table is new in this round and holds just this one
            // booking. std::stoll throws if no number comes back.
            const long long other_id =
                std::stoll(value("select [ID] from list_booking_desk where [CATEGORY]=?;", {other_table}));
            // Only an outright failure sets a flag. Being refused because the table is taken is a
            // proper outcome for the slower desk and leaves the flag false.
            bool failed[2] = {false, false};
            at_once({[&] { failed[0] = save_new_booking(desk(0), booking_of(0, table)) == Claim::failed; },
                     [&] {
                         switch (c.second) {
                             case Second::booking:
                                 failed[1] = save_new_booking(desk(1), booking_of(2, table)) == Claim::failed;
                                 break;
                             case Second::join:
                                 failed[1] = join_table(desk(1), serial_of(r, 1), other_table, table, booked_day,
                                                        evening) == Claim::failed;
                                 break;
                             case Second::edit:
                                 // The first arguments identify the reservation as it stands on
                                 // the other table; the new details keep serial 1 and the same
                                 // sitting but name the contested table, so only the table
                                 // changes.
                                 failed[1] = save_edited_booking(desk(1), serial_of(r, 1), other_table, other_id,
                                                                 booked_day, evening, booking_of(1, table), {})
                                                 .claim == Claim::failed;
                                 break;
                             case Second::table_change:
                                 failed[1] =
                                     change_booking_table(desk(1), serial_of(r, 1), other_table, table).result ==
                                     TableChange::failed;
                                 break;
                         }
                     }});
            // A table can be held in two ways, by a booking or seating of its own or by an active
            // join to another seating, so both record tables are counted. A saved booking together
            // with an active join gives 1 + 1 = 2, which neither count would show by itself.
            const Decimal holders =
                number(
                    "select count([ID]) from list_booking_desk where [CATEGORY]=? and [BODATE]=? and [NOONCAT]=? "
                    "and [STATUS] in (?,?);",
                    {table, DbValue::date(booked_day), evening, seating_booked, seating_open}) +
                number(
                    "select count([ID]) from list_booking_desk_add where [SOCATEGORY]=? and [BODATE]=? and "
                    "[NOONCAT]=? and [STATUS]=?;",
                    {table, DbValue::date(booked_day), evening, join_active});
            // Only more than one holder is an anomaly here; a round in which nobody got the table
            // does not count as one.
            if (holders > Decimal::parse("1")) ++double_taken;
            failures += failed[0] + failed[1];
        }
        EXPECT_EQ(double_taken, 0) << c.name << ": table held twice in " << double_taken << " of " << rounds
                                   << " rounds";
        EXPECT_EQ(failures, 0) << c.name << ": " << failures << " failed saves in " << rounds << " rounds";
    }
}

// Two tills open one free table with its first order at once: one seating.
TEST_F(ConcurrencyTest, AFreeTableOpenedTwiceMakesOneSeating) {
    int anomalies = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string table = name_of("丙", r);
        add_table(table);
        Claim claims[2];
        // Both tills pass true as the last argument because they open the table with this order;
        // the test that orders on an existing seating passes false.
        auto open = [&](int i) {
            claims[i] =
                place_table_order(desk(i), order_of(serial_of(r, i), table, {kind_dish, "全鱼", "1", "30"}), true);
        };
        at_once({[&] { open(0); }, [&] { open(1); }});
        const Decimal seatings_on_table =
            number("select count([ID]) from list_booking_desk where [CATEGORY]=? and [STATUS] in (?,?);",
                   {table, seating_booked, seating_open});
        const std::string holder = value("select [SERIALNUM] from list_xedesk_cate where [CATEGORY]=?;", {table});
        // If neither till succeeded this points at till 1, but the round is still counted, because
        // one_winner then turns out false.
        const int winner = claims[0] == Claim::done ? 0 : 1;
        // Exactly one till may be done, and the other must have been told that the table is taken.
        // A loser that merely failed counts as an anomaly too.
        const bool one_winner =
            (claims[0] == Claim::done) != (claims[1] == Claim::done) && claims[1 - winner] == Claim::table_taken;
        // Counted by table and not by serial, so an item row left behind by the losing till is
        // found as well.
        const Decimal items = number("select count([ID]) from list_booking_desk_grd where [CATEGORY]=?;", {table});
        if (!one_winner || seatings_on_table != Decimal::parse("1") || holder != serial_of(r, winner) ||
            items != Decimal::parse("1"))
            ++anomalies;
    }
    EXPECT_EQ(anomalies, 0) << anomalies << " of " << rounds << " rounds";
}

// A desk books a table for tonight while a till moves its open seating onto
// that table: at most one of them holds it, and neither fails.
TEST_F(ConcurrencyTest, AnOpenSeatingMovedOntoATableBookedAtOnce) {
    int double_taken = 0;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string table = name_of("辰", r);
        const std::string old_table = table + "旧";
        add_table(table);
        add_open_seating(serial_of(r, 1), old_table, {{kind_dish, "全鱼", "1", "30"}});
        // Uses day, not booked_day: the open seating was inserted for day and the evening, and the
        // two only compete for the table if date and meal period agree.
        const BookingDetails booking = evening_booking(serial_of(r, 0), table, day);
        bool failed[2] = {false, false};
        at_once({[&] { failed[0] = save_new_booking(desk(0), booking) == Claim::failed; },
                 [&] {
                     failed[1] = change_seating_table(desk(1), serial_of(r, 1), old_table, table).result ==
                                 TableChange::failed;
                 }});
        // Joins are not counted here, since neither job makes one; a booking and a moved seating
        // both show up in this table.
        const Decimal holders = number(
            "select count([ID]) from list_booking_desk where [CATEGORY]=? and [BODATE]=? and [NOONCAT]=? and "
            "[STATUS] in (?,?);",
            {table, DbValue::date(day), evening, seating_booked, seating_open});
        if (holders > Decimal::parse("1")) ++double_taken;
        failures += failed[0] + failed[1];
        // Moved or not, the seating's items stay with it.
        const std::string at = seating_status(serial_of(r, 1), table) == seating_open ? table : old_table;
        EXPECT_EQ(seating_status(serial_of(r, 1), at), seating_open) << r;
        EXPECT_EQ(value("select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=?;",
                        {serial_of(r, 1), at}),
                  "1")
            << r;
    }
    EXPECT_EQ(double_taken, 0) << "table held twice in " << double_taken << " of " << rounds << " rounds";
    EXPECT_EQ(failures, 0) << failures << " failed saves in " << rounds << " rounds";
}

// ---------------------------------------------------------------- settling

// Two tills settle two seatings that sold the same drink at the same
// moment: both finish and the stock loses both sales.
TEST_F(ConcurrencyTest, TwoSeatingsOfOneDrinkSettledAtOnce) {
    int lost = 0;
    int unfinished = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string drink = name_of("酒", r);
        add_drink_stock(drink, "100");
        const std::string tables[2] = {name_of("丁", r), name_of("戊", r)};
        add_open_seating(serial_of(r, 0), tables[0], {{kind_drink, drink, "2", "5"}, {kind_dish, "全鱼", "1", "30"}});
        add_open_seating(serial_of(r, 1), tables[1], {{kind_drink, drink, "3", "5"}});
        SettlementOutcome outcomes[2];
        const SettlementRequest requests[2] = {settlement_of(desk(0), serial_of(r, 0), tables[0]),
                                               settlement_of(desk(1), serial_of(r, 1), tables[1])};
        auto settle = [&](int i) { outcomes[i] = settle_bill(desk(i), requests[i]).outcome; };
        at_once({[&] { settle(0); }, [&] { settle(1); }});
        const Decimal expected = Decimal::parse("100") - settled_quantity(serial_of(r, 0), tables[0], drink) -
                                 settled_quantity(serial_of(r, 1), tables[1], drink);
        if (!(drink_stock(drink) - expected).is_zero()) ++lost;
        for (SettlementOutcome outcome : outcomes)
            if (outcome != SettlementOutcome::settled) ++unfinished;
    }
    EXPECT_EQ(lost, 0) << "stock reductions lost in " << lost << " of " << rounds << " rounds";
    EXPECT_EQ(unfinished, 0) << unfinished << " settlements of " << 2 * rounds << " did not finish";
}

// An item is ordered on a seating while another till settles it (or the
// guests leave): the order is either refused or billed in that settlement
// (or cancelled with the seating), never settled unbilled or left open on a
// seating that ended, and the stock follows what was settled.
TEST_F(ConcurrencyTest, AnItemOrderedWhileTheSeatingEnds) {
    struct Case {
        const char* name;
        bool leaves;
        const char* prefix;
    };
    for (const Case& c : {Case{"settled", false, "己"}, Case{"left", true, "辰"}}) {
        int anomalies = 0;
        for (int r = 0; r < rounds; ++r) {
            const std::string serial = serial_of(r, 0);
            const std::string table = name_of(c.prefix, r);
            const std::string drink = table + "饮";
            add_drink_stock(drink, "100");
            add_open_seating(serial, table, {{kind_dish, "全鱼", "1", "30"}});
            Claim claim = Claim::failed;
            bool ended = false;
            // The bill as the checkout window showed it before the order.
            const SettlementRequest settlement = settlement_of(desk(1), serial, table);
            bool refused_unchanged = false;
            at_once(
                {[&] {
                     claim = place_table_order(desk(0), order_of(serial, table, {kind_drink, drink, "1", "5"}), false);
                 },
                 [&] {
                     if (c.leaves)
                         leave_whole_seating(desk(1), serial, table);
                     else {
                         const SettlementOutcome outcome = settle_bill(desk(1), settlement).outcome;
                         ended = outcome == SettlementOutcome::settled;
                         refused_unchanged = outcome == SettlementOutcome::bill_changed;
                     }
                 }});
            if (c.leaves) ended = seating_status(serial, table) == seating_cancelled;
            // An order that came first changed the bill: the settlement is
            // refused and the seating stays open with both items.
            if (refused_unchanged)
                refused_unchanged = claim == Claim::done && seating_status(serial, table) == seating_open;
            const Decimal ordered = number(
                "select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [BNAME]=?;",
                {serial, table, drink});
            const bool order_sound = claim == Claim::done ? ordered == Decimal::parse("1")
                                                          : claim == Claim::seating_ended && ordered.is_zero();
            const bool stock_sound =
                (drink_stock(drink) - (Decimal::parse("100") - settled_quantity(serial, table, drink))).is_zero();
            if (!order_sound || !(ended || refused_unchanged) || !seating_consistent(serial, table) || !stock_sound)
                ++anomalies;
        }
        EXPECT_EQ(anomalies, 0) << c.name << ": " << anomalies << " of " << rounds << " rounds";
    }
}

// While a till settles a seating for the bill its checkout window showed,
// another till changes that bill: it orders a dish, returns a drink, saves
// another fee, or joins a table. The settlement settles exactly the bill it
// showed -- every settled item was on it (and so on the receipt) and is in
// TOTALCO, every settled join was on it -- or it is refused and nothing
// changed; neither write fails.
TEST_F(ConcurrencyTest, ASettlementSettlesExactlyTheBillShown) {
    enum class Change { order, give_back, fee, join };
    struct Case {
        const char* name;
        Change change;
        const char* prefix;
    };
    const Case cases[] = {{"an order", Change::order, "寿"},
                          {"a return", Change::give_back, "福"},
                          {"a fee", Change::fee, "禄"},
                          {"a joined table", Change::join, "喜"}};
    for (const Case& c : cases) {
        int settled = 0;
        int refused = 0;
        int anomalies = 0;
        for (int r = 0; r < rounds; ++r) {
            const std::string serial = serial_of(r, 0);
            const std::string table = name_of(c.prefix, r);
            const std::string joined = table + "加";
            const std::string drink = table + "饮";
            add_drink_stock(drink, "100");
            add_open_seating(serial, table, {{kind_dish, "红烧肉", "1", "100"}, {kind_drink, drink, "2", "5"}});
            add_table(joined);
            const DbParams key = {serial, table};
            const long long drink_item = std::stoll(value(
                "select [ID] from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [BNAME]=?;",
                {serial, table, drink}));
            // The bill as the checkout window showed it.
            const SettlementRequest request = settlement_of(desk(1), serial, table);
            bool changed = false;
            SettlementOutcome outcome = SettlementOutcome::failed;
            at_once({[&] {
                         switch (c.change) {
                             case Change::order:
                                 changed = place_table_order(desk(0),
                                                             order_of(serial, table, {kind_dish, "全鱼", "1", "30"}),
                                                             false) == Claim::done;
                                 break;
                             case Change::give_back:
                                 changed = lower_item_quantity(desk(0), drink_item, serial, table, kind_drink, "啤酒",
                                                               drink, "2", "1", "5", "5");
                                 break;
                             case Change::fee:
                                 changed = save_seating_fees(desk(0), serial, table, "8", "0", "0", "0");
                                 break;
                             case Change::join:
                                 changed = join_table(desk(0), serial, table, joined, day, evening) == Claim::done;
                                 break;
                         }
                     },
                     [&] { outcome = settle_bill(desk(1), request).outcome; }});

            // Checked on a third connection.
            const Decimal settled_items = number(
                "select count([ID]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and [CHECKOUT]=? "
                "and [BNUMER]>?;",
                {serial, table, flag_yes, DbValue::integer(0)});
            const Decimal settled_joins = number(
                "select count([ID]) from list_booking_desk_add where [SERIALNUM]=? and [PACATEGORY]=? and [STATUS]=?;",
                {serial, table, join_settled});
            bool sound = false;
            if (outcome == SettlementOutcome::settled) {
                ++settled;
                // Every settled item is one of the bill's, as it was billed.
                bool items_billed = settled_items == Decimal(static_cast<long long>(request.bill.items.size()));
                Decimal charged = request.bill.room_fee + request.bill.napkin_fee + request.bill.condiment_fee +
                                  request.bill.takeaway_amount;
                for (const BilledItem& item : request.bill.items) {
                    charged += item.discounted;
                    items_billed = items_billed &&
                                   number("select [BPRICEAD] from list_booking_desk_grd where [ID]=? and [CHECKOUT]=?;",
                                          {DbValue::integer(item.id), flag_yes}) == item.discounted;
                }
                const Decimal totalco =
                    number("select [TOTALCO] from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;", key);
                const Decimal fees_kept = number(
                    "select coalesce([YCOSTFEEA],0)+coalesce([ZCOSTFEEB],0)+coalesce([WCOSTFEEC],0)+"
                    "coalesce([MCOSTFEED],0) from list_booking_desk where [SERIALNUM]=? and [CATEGORY]=?;",
                    key);
                const Decimal settled_amounts = number(
                    "select sum([BPRICEAD]) from list_booking_desk_grd where [SERIALNUM]=? and [CATEGORY]=? and "
                    "[CHECKOUT]=?;",
                    {serial, table, flag_yes});
                const bool stock_sound =
                    (drink_stock(drink) - (Decimal::parse("100") - settled_quantity(serial, table, drink))).is_zero();
                // A join made after the settlement is not the settlement's.
                const bool joins_billed = settled_joins.is_zero() && request.bill.joins.empty();
                sound = items_billed && totalco == charged.rounded(2) &&
                        totalco == (settled_amounts + fees_kept).rounded(2) && joins_billed && stock_sound &&
                        seating_consistent(serial, table) && (c.change == Change::join || !changed);
            } else if (outcome == SettlementOutcome::bill_changed) {
                ++refused;
                // Refused: nothing of the settlement was written.
                sound = changed && seating_status(serial, table) == seating_open &&
                        value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {table}) == table_in_use &&
                        settled_items.is_zero() && settled_joins.is_zero() &&
                        (drink_stock(drink) - Decimal::parse("100")).is_zero();
            }
            if (!sound) ++anomalies;
        }
        std::cout << "[          ] " << c.name << ": " << settled << " settled, " << refused << " refused, "
                  << anomalies << " anomalies in " << rounds << " rounds\n";
        EXPECT_EQ(anomalies, 0) << c.name << ": " << anomalies << " of " << rounds << " rounds";
    }
}

// Two tills settle the same seating: it is settled once, the other till is
// told it was settled elsewhere, and the stock is lowered once.
TEST_F(ConcurrencyTest, OneSeatingSettledTwiceIsSettledOnce) {
    int anomalies = 0;
    for (int r = 0; r < rounds; ++r) {
        const std::string serial = serial_of(r, 0);
        const std::string table = name_of("庚", r);
        const std::string drink = name_of("水", r);
        add_drink_stock(drink, "100");
        add_open_seating(serial, table, {{kind_drink, drink, "2", "5"}});
        SettlementOutcome outcomes[2];
        const SettlementRequest requests[2] = {settlement_of(desk(0), serial, table),
                                               settlement_of(desk(1), serial, table)};
        auto settle = [&](int i) { outcomes[i] = settle_bill(desk(i), requests[i]).outcome; };
        at_once({[&] { settle(0); }, [&] { settle(1); }});
        const bool settled_once =
            (outcomes[0] == SettlementOutcome::settled && outcomes[1] == SettlementOutcome::already_settled) ||
            (outcomes[1] == SettlementOutcome::settled && outcomes[0] == SettlementOutcome::already_settled);
        if (!settled_once || !(drink_stock(drink) - Decimal::parse("98")).is_zero() ||
            !seating_consistent(serial, table))
            ++anomalies;
    }
    EXPECT_EQ(anomalies, 0) << anomalies << " of " << rounds << " rounds";
}

// ---------------------------------------------------------------- member cards

// One card at two tills at once, or a top-up while a till charges the card:
// nothing of either is lost.
TEST_F(ConcurrencyTest, OneMemberCardAtTwoWorkstations) {
    struct Case {
        const char* name;
        bool second_tops_up;
        const char* expected_balance;  // from 100: 10 paid per checkout, 50 topped up
        const char* expected_visits;
    };
    for (const Case& c : {Case{"two checkouts", false, "80", "2"}, Case{"a top-up and a checkout", true, "140", "1"}}) {
        int anomalies = 0;
        for (int r = 0; r < rounds; ++r) {
            const std::string card = name_of(c.second_tops_up ? "卡" : "证", r);
            add_member(card, "100");
            const long long member_id = std::stoll(value("select [ID] from list_member where [CARDNUM]=?;", {card}));
            const std::string tables[2] = {name_of(c.second_tops_up ? "辛" : "壬", r),
                                           name_of(c.second_tops_up ? "癸" : "子", r)};
            for (int i = 0; i < 2; ++i) add_open_seating(serial_of(r, i), tables[i], {{kind_dish, "全鱼", "1", "10"}});
            bool finished[2] = {false, false};
            SettlementRequest requests[2];
            for (int i = 0; i < 2; ++i) {
                requests[i] = settlement_of(desk(i), serial_of(r, i), tables[i]);
                requests[i].member = MemberCharge{card, "10", "10", serial_of(r, i), false};
            }
            auto charge = [&](int i) {
                finished[i] = settle_bill(desk(i), requests[i]).outcome == SettlementOutcome::settled;
            };
            at_once({[&] { charge(0); },
                     [&] {
                         if (c.second_tops_up)
                             finished[1] = masterdata::top_up_stored_value(desk(1), member_id, "会员" + card,
                                                                           Decimal::parse("50"))
                                               .has_value();
                         else
                             charge(1);
                     }});
            const Decimal balance = number("select [STOVAAMO] from list_member where [CARDNUM]=?;", {card});
            const Decimal visits = number("select [CONSUNUME] from list_member where [CARDNUM]=?;", {card});
            if (!finished[0] || !finished[1] || !(balance - Decimal::parse(c.expected_balance)).is_zero() ||
                !(visits - Decimal::parse(c.expected_visits)).is_zero())
                ++anomalies;
        }
        EXPECT_EQ(anomalies, 0) << c.name << ": " << anomalies << " of " << rounds << " rounds";
    }
}

// ---------------------------------------------------------------- stock

// Stock changes from two workstations at once: a drink stocked in while a
// seating selling it is settled, the first two stock-ins of a drink that has
// no stock row yet, and two goods store movements of one goods item. Every
// change that reports success counts, and none fails.
TEST_F(ConcurrencyTest, StockChangedFromTwoWorkstationsAtOnce) {
    int drink_anomalies = 0;
    int first_stock_in_anomalies = 0;
    int goods_anomalies = 0;
    auto stock_in = [](Database& db, const backoffice::StockInLine& line) {
        const bool done = db.begin_transaction() &&
                          backoffice::raise_drink_stock(db, line) == backoffice::StockChange::changed && db.commit();
        if (db.in_transaction()) db.rollback();
        return done;
    };
    for (int r = 0; r < rounds; ++r) {
        const std::string drink = name_of("汽水", r);
        const std::string table = name_of("丑", r);
        add_drink_stock(drink, "100");
        add_open_seating(serial_of(r, 0), table, {{kind_drink, drink, "2", "5"}});
        bool settled = false;
        bool stocked_in = false;
        const SettlementRequest settlement = settlement_of(desk(0), serial_of(r, 0), table);
        at_once({[&] { settled = settle_bill(desk(0), settlement).outcome == SettlementOutcome::settled; },
                 [&] { stocked_in = stock_in(desk(1), {"D" + drink, "啤酒", drink, "5", "瓶", serial_of(r, 1)}); }});
        if (!settled || !stocked_in || !(drink_stock(drink) - Decimal::parse("103")).is_zero()) ++drink_anomalies;

        const std::string new_drink = name_of("果汁", r);
        exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNIT]) values (?,?,?,?);",
             {"D" + new_drink, "啤酒", new_drink, "瓶"});
        bool first_in[2] = {false, false};
        auto first_stock_in = [&](int i, const char* quantity) {
            first_in[i] = stock_in(desk(i), {"D" + new_drink, "啤酒", new_drink, quantity, "瓶", serial_of(r, i)});
        };
        at_once({[&] { first_stock_in(0, "5"); }, [&] { first_stock_in(1, "7"); }});
        const Decimal rows = number("select count([ID]) from list_drinks_num where [DRINKNAME]=?;", {new_drink});
        if (!first_in[0] || !first_in[1] || rows != Decimal::parse("1") ||
            !(drink_stock(new_drink) - Decimal::parse("12")).is_zero())
            ++first_stock_in_anomalies;

        const std::string goods = name_of("餐巾", r);
        exec("insert into list_shopgi_num ([NUMER],[SHOPNAME],[AMOUNT],[UNIT]) values (?,?,?,?);",
             {"G" + goods, goods, DbValue::decimal("10"), "包"});
        bool recorded[2] = {false, false};
        auto move = [&](int i, const char* quantity) {
            recorded[i] = backoffice::record_goods_movement(
                desk(i), {"G" + goods, goods, Decimal::parse(quantity), "包", "", serial_of(r, i)});
        };
        at_once({[&] { move(0, "3"); }, [&] { move(1, "-2"); }});
        const Decimal amount = number("select [AMOUNT] from list_shopgi_num where [SHOPNAME]=?;", {goods});
        if (!recorded[0] || !recorded[1] || !(amount - Decimal::parse("11")).is_zero()) ++goods_anomalies;
    }
    EXPECT_EQ(drink_anomalies, 0) << "drink stock-in during a settlement: " << drink_anomalies << " of " << rounds
                                  << " rounds";
    EXPECT_EQ(first_stock_in_anomalies, 0)
        << "first stock-ins of a new drink: " << first_stock_in_anomalies << " of " << rounds << " rounds";
    EXPECT_EQ(goods_anomalies, 0) << "goods movements: " << goods_anomalies << " of " << rounds << " rounds";
}

// ---------------------------------------------------------------- lock order

// Two writes that lock the same rows, each in the order its own steps need
// them: a booking of tonight edited on one desk while another desk cancels
// it (the dining table and the seating), and a stock-in run of the purchase
// window, its lines listed against the drinks' order, while a till settles a
// seating that sold both drinks (the stock rows). Each desk is held right
// after it took the first of those rows until the other has taken its first
// too, so that writes taking them in opposite orders deadlock every round.
// Neither write may fail or need a second run after a deadlock, and what
// both wrote adds up.
TEST_F(ConcurrencyTest, WritesLockingTheSameRowsNeverFailEachOther) {
    int edit_failures = 0;
    int edit_anomalies = 0;
    LockRendezvous at_tables(db(), {"update list_xedesk_cate ", "update list_booking_desk "});
    const long long reruns_before_edits = platform::transaction_reruns();
    for (int r = 0; r < opposite_rounds; ++r) {
        at_tables.reset();
        const std::string serial = serial_of(r, 0);
        const std::string table = name_of("巳", r);
        const std::string joined = table + "加";
        add_table(table, table_booked, serial);
        add_table(joined);
        ASSERT_EQ(save_new_booking(db(), evening_booking(serial, table, day)), Claim::done);
        ASSERT_EQ(join_table(db(), serial, table, joined, day, evening), Claim::done);
        exec("update list_xedesk_cate set [STATUS]=?,[SERIALNUM]=?,[PACATEGORY]=? where [CATEGORY]=?;",
             {table_joined, serial, table, joined});
        const long long id = std::stoll(value("select [ID] from list_booking_desk where [CATEGORY]=?;", {table}));
        const long long join_id =
            std::stoll(value("select [ID] from list_booking_desk_add where [SOCATEGORY]=?;", {joined}));
        BookingDetails changed = evening_booking(serial, table, day);
        changed.guests = "12";
        BookingEdit edit;
        BookingCancel cancel = BookingCancel::failed;
        at_once({[&] {
                     at_tables.hold_on_this_thread();
                     edit = save_edited_booking(desk(0), serial, table, id, day, evening, changed,
                                                {{joined, day, evening, join_id}});
                 },
                 [&] {
                     at_tables.hold_on_this_thread();
                     cancel = cancel_listed_booking(desk(1), serial, table, id);
                 }});
        edit_failures += (edit.claim == Claim::failed) + (cancel == BookingCancel::failed);
        // Whichever came first, the booking ends cancelled with both tables
        // free: an edit after the cancel finds no booking.
        const bool sound = cancel == BookingCancel::cancelled &&
                           (edit.claim == Claim::done || edit.claim == Claim::seating_ended) &&
                           seating_status(serial, table) == seating_cancelled &&
                           value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {table}) == table_free &&
                           value("select [STATUS] from list_xedesk_cate where [CATEGORY]=?;", {joined}) == table_free;
        if (!sound) ++edit_anomalies;
    }
    EXPECT_EQ(edit_failures, 0) << "a booking edited while cancelled: " << edit_failures << " failed writes in "
                                << opposite_rounds << " rounds";
    EXPECT_EQ(edit_anomalies, 0) << "a booking edited while cancelled: " << edit_anomalies << " of "
                                 << opposite_rounds << " rounds";
    EXPECT_EQ(platform::transaction_reruns() - reruns_before_edits, 0)
        << "a booking edited while cancelled: writes run again after a deadlock in " << opposite_rounds
        << " rounds (" << at_tables.both_held() << " rounds with both desks holding a row)";
    EXPECT_EQ(at_tables.stuck(), 0) << "a booking edited while cancelled: rounds whose desks never met";
    // Every round held a desk at its first of those rows: the writes still
    // take them with the statements looked for.
    if (at_tables.holds()) EXPECT_EQ(at_tables.held_rounds(), opposite_rounds) << "a booking edited while cancelled";

    int stock_failures = 0;
    int stock_anomalies = 0;
    LockRendezvous at_stock(db(), {"update list_drinks_num "});
    const long long reruns_before_stock_ins = platform::transaction_reruns();
    for (int r = 0; r < opposite_rounds; ++r) {
        at_stock.reset();
        // The first drink sorts before the second, whose line is listed first.
        const std::string drinks[2] = {name_of("甲饮", r), name_of("甲饮", r) + "乙"};
        const std::string table = name_of("午", r);
        for (const std::string& drink : drinks) {
            add_drink_stock(drink, "100");
            exec("insert into list_drinks ([NUMER],[CATEGORY],[DRINKNAME],[UNIT]) values (?,?,?,?);",
                 {"D" + drink, "啤酒", drink, "瓶"});
        }
        add_open_seating(serial_of(r, 0), table, {{kind_drink, drinks[0], "2", "5"}, {kind_drink, drinks[1], "3", "5"}});
        std::vector<backoffice::ListedPurchaseLine> lines;
        for (const std::string& drink : {drinks[1], drinks[0]}) {
            const std::string line_serial = serial_of(r, drink == drinks[0] ? 1 : 2);
            exec(
                "insert into list_drinks_buy ([SERIALNUM],[SERIDATE],[CATEGORY],[NUMER],[DRINKNAME],[AMOUNT],[UNIT],"
                "[MONEYSUM],[HASTORAGE]) values (?,?,?,?,?,?,?,?,?);",
                {line_serial, DbValue::date(day), "啤酒", "D" + drink, drink, DbValue::decimal("10"), "瓶",
                 DbValue::decimal("40"), "N"});
            const long long line_id =
                std::stoll(value("select [ID] from list_drinks_buy where [SERIALNUM]=?;", {line_serial}));
            lines.push_back({true, line_id, {"D" + drink, "啤酒", drink, "10", "瓶", line_serial}, "40"});
        }
        SettlementOutcome settled = SettlementOutcome::failed;
        backoffice::StockInRun run;
        const SettlementRequest request = settlement_of(desk(0), serial_of(r, 0), table);
        at_once({[&] {
                     at_stock.hold_on_this_thread();
                     settled = settle_bill(desk(0), request).outcome;
                 },
                 [&] {
                     at_stock.hold_on_this_thread();
                     run = backoffice::stock_in_purchase_lines(desk(1), lines, day);
                 }});
        stock_failures += (settled != SettlementOutcome::settled) + !run.done;
        const bool sound =
            settled == SettlementOutcome::settled && run.done && run.stocked_elsewhere == 0 &&
            (drink_stock(drinks[0]) - Decimal::parse("108")).is_zero() &&
            (drink_stock(drinks[1]) - Decimal::parse("107")).is_zero() &&
            value("select count([ID]) from list_drinks_buy where [DRINKNAME] in (?,?) and [HASTORAGE]=?;",
                  {drinks[0], drinks[1], "Y"}) == "2" &&
            seating_consistent(serial_of(r, 0), table);
        if (!sound) ++stock_anomalies;
    }
    EXPECT_EQ(stock_failures, 0) << "a stock-in run during a settlement: " << stock_failures << " failed writes in "
                                 << opposite_rounds << " rounds";
    EXPECT_EQ(stock_anomalies, 0) << "a stock-in run during a settlement: " << stock_anomalies << " of "
                                  << opposite_rounds << " rounds";
    EXPECT_EQ(platform::transaction_reruns() - reruns_before_stock_ins, 0)
        << "a stock-in run during a settlement: writes run again after a deadlock in " << opposite_rounds
        << " rounds (" << at_stock.both_held() << " rounds with both desks holding a row)";
    EXPECT_EQ(at_stock.stuck(), 0) << "a stock-in run during a settlement: rounds whose desks never met";
    // Every round held a desk at its first of those rows: the writes still
    // take them with the statements looked for.
    if (at_stock.holds()) EXPECT_EQ(at_stock.held_rounds(), opposite_rounds) << "a stock-in run during a settlement";
}

// ---------------------------------------------------------------- first rows

// The first two movements of a goods item that has no stock row yet, made on
// two workstations at once: one stock row holding their sum.
TEST_F(ConcurrencyTest, TheFirstMovementsOfANewGoodsItemMakeOneStockRow) {
    int anomalies = 0;
    for (int r = 0; r < opposite_rounds; ++r) {
        const std::string goods = name_of("纸巾", r);
        exec("insert into list_buyshop_cate ([NUMER],[CATEGORY]) values (?,?);", {"G" + goods, goods});
        bool recorded[2] = {false, false};
        auto move = [&](int i, const char* quantity) {
            recorded[i] = backoffice::record_goods_movement(
                desk(i), {"G" + goods, goods, Decimal::parse(quantity), "包", "", serial_of(r, i)});
        };
        at_once({[&] { move(0, "3"); }, [&] { move(1, "4"); }});
        const std::string rows = value("select count([ID]) from list_shopgi_num where [SHOPNAME]=?;", {goods});
        const Decimal amount = number("select sum([AMOUNT]) from list_shopgi_num where [SHOPNAME]=?;", {goods});
        if (!recorded[0] || !recorded[1] || rows != "1" || !(amount - Decimal::parse("7")).is_zero()) ++anomalies;
    }
    EXPECT_EQ(anomalies, 0) << anomalies << " of " << opposite_rounds << " rounds";
}

// Two workstations save one new name at the same moment (two new rows, or a
// new row and a row renamed to it), in the catalogues that refuse a name
// twice: one row holds the name, and the other save is refused as a
// duplicate, exactly as if the row had been there before.
TEST_F(ConcurrencyTest, ANameSavedOnTwoWorkstationsAtOnceMakesOneRow) {
    struct Case {
        const char* name;
        const char* table;
        const char* column;
        bool second_renames;
    };
    const Case cases[] = {{"two new member grades", "list_member_grad", "CATEGORY", false},
                          {"a new and a renamed unit", "list_dishes_unit", "UNITNAME", true},
                          {"two new user types", "list_user_type", "CATEGORY", false},
                          {"two new dining tables", "list_xedesk_cate", "CATEGORY", false}};
    for (const Case& c : cases) {
        int anomalies = 0;
        for (int r = 0; r < opposite_rounds; ++r) {
            const std::string name = name_of("金卡", r);
            const std::string condition = std::string("[") + c.column + "]=?";
            long long renamed_id = 0;
            if (c.second_renames) {
                exec(std::string("insert into ") + c.table + " ([NUMER],[" + c.column + "]) values (?,?);",
                     {"N" + name, name + "旧"});
                renamed_id = std::stoll(value(std::string("select [ID] from ") + c.table + " where " + condition + ";",
                                              {name + "旧"}));
            }
            core::NamedWrite results[2] = {core::NamedWrite::failed, core::NamedWrite::failed};
            auto save = [&](int i) {
                const core::ColumnValues columns = {{"NUMER", serial_of(r, i)}, {c.column, name}};
                if (i == 1 && c.second_renames)
                    results[i] = core::write_named_row(desk(i), c.table, condition, {name}, true, columns,
                                                       condition + " and [ID]=?",
                                                       {name + "旧", DbValue::integer(renamed_id)})
                                     .result;
                else
                    results[i] = core::write_named_row(desk(i), c.table, condition, {name}, true, columns).result;
            };
            at_once({[&] { save(0); }, [&] { save(1); }});
            const std::string rows =
                value(std::string("select count([ID]) from ") + c.table + " where " + condition + ";", {name});
            const bool one_written = (results[0] == core::NamedWrite::written &&
                                      results[1] == core::NamedWrite::name_taken) ||
                                     (results[1] == core::NamedWrite::written &&
                                      results[0] == core::NamedWrite::name_taken);
            if (rows != "1" || !one_written) ++anomalies;
        }
        EXPECT_EQ(anomalies, 0) << c.name << ": " << anomalies << " of " << opposite_rounds << " rounds";
    }
}

// ---------------------------------------------------------------- tables gone

// A dining table deleted in the table catalogue on another workstation is
// booked, or joined to a seating, on two desks at once: neither claim is
// written, and both are told that the table is gone.
TEST_F(ConcurrencyTest, ATableDeletedElsewhereIsNeitherBookedNorJoined) {
    struct Case {
        const char* name;
        bool second_joins;
        const char* prefix;
    };
    for (const Case& c : {Case{"two bookings", false, "未"}, Case{"a booking and a join", true, "申"}}) {
        int anomalies = 0;
        for (int r = 0; r < opposite_rounds; ++r) {
            const std::string table = name_of(c.prefix, r);
            const std::string main_table = table + "主";
            add_table(table);
            add_table(main_table);
            ASSERT_EQ(save_new_booking(db(), evening_booking(serial_of(r, 1), main_table, booked_day)), Claim::done);
            exec("delete from list_xedesk_cate where [CATEGORY]=?;", {table});
            Claim claims[2] = {Claim::failed, Claim::failed};
            at_once({[&] { claims[0] = save_new_booking(desk(0), evening_booking(serial_of(r, 0), table, booked_day)); },
                     [&] {
                         claims[1] = c.second_joins
                                         ? join_table(desk(1), serial_of(r, 1), main_table, table, booked_day, evening)
                                         : save_new_booking(desk(1), evening_booking(serial_of(r, 2), table, booked_day));
                     }});
            const Decimal claimed =
                number("select count([ID]) from list_booking_desk where [CATEGORY]=?;", {table}) +
                number("select count([ID]) from list_booking_desk_add where [SOCATEGORY]=?;", {table});
            if (!claimed.is_zero() || claims[0] != Claim::table_gone || claims[1] != Claim::table_gone) ++anomalies;
        }
        EXPECT_EQ(anomalies, 0) << c.name << ": " << anomalies << " of " << opposite_rounds << " rounds";
    }
}

}  // namespace
}  // namespace service

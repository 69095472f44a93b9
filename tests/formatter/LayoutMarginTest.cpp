// Long statements under the right margin: a line longer than the margin breaks where a break
// is allowed (before a word set apart by a blank, before an item of an inline list or an
// AND / OR operand, which then moves whole), and no line ends in a blank.

#include "LayoutSupport.h"

using namespace layouttest;

namespace {

// Views of the server's sys schema (as its install script writes them), and long statements
// of a user's script: select lists, several rows of VALUES, CASE, calls with many arguments,
// conditions, a routine's parameters.
const char* const kLongStatements[] = {
    "CREATE OR REPLACE ALGORITHM = TEMPTABLE DEFINER = 'mariadb.sys'@'localhost' SQL SECURITY INVOKER "
    "VIEW io_by_thread_by_latency (user, total, total_latency, min_latency, avg_latency, max_latency, "
    "thread_id, processlist_id) AS SELECT IF(processlist_id IS NULL, SUBSTRING_INDEX(name, '/', -1), "
    "CONCAT(processlist_user, '@', processlist_host)) user, SUM(count_star) total, "
    "sys.format_time(SUM(sum_timer_wait)) total_latency, sys.format_time(MIN(min_timer_wait)) min_latency, "
    "sys.format_time(AVG(avg_timer_wait)) avg_latency, sys.format_time(MAX(max_timer_wait)) max_latency, "
    "thread_id, processlist_id FROM performance_schema.events_waits_summary_by_thread_by_event_name "
    "LEFT JOIN performance_schema.threads USING (thread_id) WHERE event_name LIKE 'wait/io/file/%' "
    "AND sum_timer_wait > 0 GROUP BY thread_id, processlist_id, user ORDER BY SUM(sum_timer_wait) DESC",
    "CREATE OR REPLACE ALGORITHM = MERGE DEFINER = 'mariadb.sys'@'localhost' SQL SECURITY INVOKER "
    "VIEW x$io_global_by_wait_by_latency (event_name, total, total_latency, avg_latency, max_latency, "
    "read_latency, write_latency, misc_latency, count_read, total_read, avg_read, count_write, "
    "total_written, avg_written) AS SELECT SUBSTRING_INDEX(event_name, '/', -2) AS event_name, "
    "count_star AS total, sum_timer_wait AS total_latency, avg_timer_wait AS avg_latency, "
    "max_timer_wait AS max_latency, sum_timer_read AS read_latency, sum_timer_write AS write_latency, "
    "sum_timer_misc AS misc_latency, count_read, sum_number_of_bytes_read AS total_read, "
    "IFNULL(sum_number_of_bytes_read / NULLIF(count_read, 0), 0) AS avg_read, count_write, "
    "sum_number_of_bytes_write AS total_written, "
    "IFNULL(sum_number_of_bytes_write / NULLIF(count_write, 0), 0) AS avg_written "
    "FROM performance_schema.file_summary_by_event_name WHERE event_name LIKE 'wait/io/file/%' "
    "AND count_star > 0 ORDER BY sum_timer_wait DESC",
    "select c.customer_id, c.first_name, c.last_name, c.email, c.phone, c.address_line_1, "
    "c.address_line_2, c.city, c.postal_code, c.country, c.created_at from customers c",
    "insert into orders (id, customer_id, total, status, created_at, updated_at, note) values "
    "(1, 10, 99.50, 'open', '2024-01-01 10:00:00', '2024-01-02 11:00:00', 'first order of the customer'), "
    "(2, 11, 15.00, 'closed', '2024-01-03 09:30:00', '2024-01-04 12:45:00', 'paid by card at the counter')",
    "select o.id, case when o.total > 1000 then 'large' when o.total > 100 then 'medium' "
    "when o.total > 10 then 'small' else 'tiny' end as size_class, o.status from orders o",
    "select concat_ws(', ', c.last_name, c.first_name, c.city, c.postal_code, c.country, c.email, "
    "c.phone, c.address_line_1) as label, coalesce(c.nickname, c.first_name, c.last_name, 'unknown') "
    "from customers c",
    "select c.id from customers c where c.created_at >= '2024-01-01' and (c.country = 'DE' or "
    "c.country = 'AT' or c.country = 'CH') and c.status <> 'blocked' and c.vip = 1 and c.id in "
    "(select customer_id from orders where total > 100 and status = 'closed')",
    "update orders o join customers c on c.id = o.customer_id set o.status = 'vip', "
    "o.total = o.total * 0.9, o.updated_at = now(), o.note = concat(o.note, ' (discount)') "
    "where c.country = 'DE' and o.total > 1000",
    "create procedure add_order(in p_customer int, in p_total decimal(10,2), in p_note varchar(200), "
    "out p_id int) begin insert into orders (customer_id, total, note) values (p_customer, p_total, "
    "p_note); set p_id = last_insert_id(); end",
};

} // namespace

TEST(LayoutMargin, LongLinesBreakWhereABreakIsAllowed)
{
    const std::pair<const char*, Options> sets[] = {
        {"shipped defaults", &shipped},
        {"everything off", {}},
        {"stacked, leading commas", [](TPLSQLFormatter& f) {
             f.setSelectStacked(true);
             f.setInsertStacked(true);
             f.setCommaCDMLeading(true);
         }},
    };
    for (const char* statement : kLongStatements) {
        for (const auto& [name, options] : sets) {
            SCOPED_TRACE(std::string(name) + ": " + statement);
            const QString input = QString::fromUtf8(statement);
            expectFormatsKeepsTokensAndIsStable(input, options);
            TPLSQLFormatter margins;
            allOff(margins);
            if (options)
                options(margins);
            const QString out = format(input, options);
            EXPECT_EQ(linesPastTheMargin(out, margins.RightMargin()).join(u'|').toStdString(), "")
                << lines(out).toStdString();
        }
    }
}

TEST(LayoutMargin, Golden)
{
    const Golden cases[] = {
        // The item that does not fit starts the next line whole, under the first one.
        {"a long select list", &shipped,
         "select c.customer_id, c.first_name, c.last_name, c.email, c.phone, c.address_line_1, "
         "c.address_line_2, c.city from customers c",
         "SELECT c.customer_id, c.first_name, c.last_name, c.email, c.phone,|       c.address_line_1,"
         " c.address_line_2, c.city|FROM customers c"},
        // A row of VALUES moves whole; the parenthesis closes where its contents end.
        {"rows of VALUES", &shipped,
         "insert into t (a, b, c) values (1, 'first row of the table', '2024-01-01 10:00:00'), "
         "(2, 'second row of the table', '2024-01-02 10:00:00')",
         "INSERT|INTO t(a, b, c)|VALUES (1, 'first row of the table', '2024-01-01 10:00:00'),"
         "|       (2, 'second row of the table', '2024-01-02 10:00:00')"},
        // AS goes with its name; an AND operand moves with its operator.
        {"CASE and a condition", &shipped,
         "select case when o.total > 1000 then 'large' when o.total > 100 then 'medium' else 'small' end "
         "as size_class from orders o where o.created_at >= '2024-01-01' and o.status <> 'cancelled' "
         "and o.customer_id = 7",
         "SELECT CASE WHEN o.total > 1000 THEN 'large' WHEN o.total > 100 THEN 'medium'"
         "|       ELSE 'small' END AS size_class|FROM orders o"
         "|WHERE o.created_at >= '2024-01-01' AND o.status <> 'cancelled'|       AND o.customer_id = 7"},
        // A column broken at the margin goes on one step right of its name, past the
        // leading comma.
        {"a long column after a leading comma", [](TPLSQLFormatter& f) { f.setCommaCDMLeading(true); },
         "create table t (id int not null, changed_at timestamp not null default current_timestamp "
         "on update current_timestamp comment 'when the row changed')",
         "CREATE TABLE t (|   id INT NOT NULL"
         "|  ,changed_at TIMESTAMP NOT NULL DEFAULT current_timestamp ON UPDATE|      current_timestamp"
         " COMMENT 'when the row changed'|)"},
        // A statement that starts at the margin goes on one indent step in.
        {"a routine's parameters", &shipped,
         "create procedure add_order(in p_customer int, in p_total decimal(10,2), out p_id int) "
         "select 1",
         "CREATE PROCEDURE add_order(IN p_customer INT, IN p_total DECIMAL(10, 2),"
         "|   OUT p_id INT)|   SELECT 1"},
    };
    for (const Golden& g : cases)
        checkGolden(g);
}

// A keyword phrase (SQL SECURITY INVOKER, NOT DETERMINISTIC, ON DELETE CASCADE, WITH GRANT
// OPTION...) is one unit at the margin: the line breaks before it, never inside it.
TEST(LayoutMargin, FixedPhrasesStayOnOneLine)
{
    const auto margin = [](qint32 m) { return [m](TPLSQLFormatter& f) { f.setRightMargin(m); }; };
    const Golden cases[] = {
        {"SQL SECURITY", margin(75),
         "create definer=`root`@`localhost` procedure g(t_name varchar(64)) sql security invoker select 1",
         "CREATE definer=`root`@`localhost` PROCEDURE g(t_name VARCHAR(64))|   sql security invoker|   SELECT 1"},
        {"NOT DETERMINISTIC", margin(55),
         "create procedure gggggggggg(t_name varchar(64)) not deterministic select 1",
         "CREATE PROCEDURE gggggggggg(t_name VARCHAR(64))|   NOT deterministic|   SELECT 1"},
        {"ON DELETE CASCADE", margin(88),
         "alter table ttttttt add constraint fk_a foreign key (a) references uuuuu (id) on delete cascade",
         "ALTER TABLE ttttttt ADD CONSTRAINT fk_a FOREIGN KEY (a) REFERENCES uuuuu (id)|   ON DELETE cascade"},
        {"WITH GRANT OPTION", margin(45),
         "grant select on fd.* to 'r1'@'%' with grant option",
         "GRANT SELECT ON fd.* TO 'r1'@'%'|   WITH GRANT option"},
    };
    for (const Golden& g : cases)
        checkGolden(g);
}

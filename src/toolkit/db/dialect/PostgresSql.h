#pragma once

#include <string>
#include <string_view>

// PostgreSQL knows neither square-bracket names, nor #...# date literals, nor the character
// classes of Access LIKE, folds bare names to lower case and compares text by the database's
// collation. The rewrite below, outside quoted text and comments:
//
// - writes every bracketed name as a double-quoted one, keeping its case ("[JA1abc]" ->
//   "\"JA1abc\""), and every column name of the program's tables (NO, CALL, ... and those of the
//   code table), bracketed, double-quoted or bare, in any case, as the quoted upper-case name
//   its table was created with ("CALL='x'", "[No]" -> "\"CALL\"='x'", "\"NO\"");
// - in CREATE TABLE, makes datetime timestamp and number numeric, and gives text columns
//   COLLATE "C";
// - writes a #...# date literal as TIMESTAMP 'YYYY-MM-DD HH:MM:SS';
// - gives a string literal compared with =, <>, !=, <, <=, >, >= or BETWEEN COLLATE "C", unless
//   the other side is a number or a column that is not text, so that text compares by its bytes
//   as on SQLite;
// - turns LIKE with a literal pattern into a regular-expression match of exactly the texts the
//   program's own LIKE matches on SQLite; a pattern that is not a literal becomes ILIKE, which
//   knows no character classes.
//
// Everything else, quoted text included, is left byte for byte, and a statement already
// rewritten comes out as it went in.

// The program's Access-flavoured SQL as PostgreSQL takes it.
std::string SqlRewriteForPostgres(std::string_view accessSql);

// MariaDB and MySQL know neither square-bracket names, nor #...# date literals, nor the
// character classes of Access LIKE. The same rewrite serves them, with their own quotes:
// names in backquotes ("[JA1abc]" -> "`JA1abc`"), double-quoted text left a text as in Access;
// in CREATE TABLE number and float become double, text columns and the table compare by bytes
// (utf8mb4_bin), and every table gets an invisible auto-increment key `korvane_row`, which
// stays with its row as no column of the program's tables does; literals compared as text get
// COLLATE utf8mb4_bin; LIKE with a literal pattern becomes REGEXP (the connection reads
// backslashes as they are), one with another pattern stays LIKE.
std::string SqlRewriteForMariaDb(std::string_view accessSql);

-- A document from an early version: the title page had no size, alignment
-- or hidden flag, profiles had no other names or voice, versions had no kind,
-- word count, hash or episode, and there were no episodes, alternates,
-- comments, page locks, vocabulary or writing log. It also still has the
-- tables of features that were removed since.
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL,
                    marks TEXT NOT NULL);
CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL,
                     marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);
CREATE TABLE notes (pos INTEGER PRIMARY KEY, note TEXT NOT NULL);
CREATE TABLE tags (pos INTEGER PRIMARY KEY, tag TEXT NOT NULL);
CREATE TABLE bookmarks (pos INTEGER PRIMARY KEY);
CREATE TABLE story_days (pos INTEGER PRIMARY KEY, day INTEGER NOT NULL);
CREATE TABLE revisions (pos INTEGER PRIMARY KEY, level INTEGER NOT NULL);
CREATE TABLE scene_numbers (pos INTEGER PRIMARY KEY, label TEXT NOT NULL);
CREATE TABLE profiles (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT NOT NULL);
CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL,
                        label TEXT NOT NULL, script BLOB NOT NULL);
CREATE TABLE authors (id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE acts (pos INTEGER PRIMARY KEY, label TEXT);
CREATE TABLE beats (pos INTEGER PRIMARY KEY, text TEXT);

INSERT INTO meta VALUES ('format', '1'), ('language', 'ur'), ('paper', 'a4'),
                        ('scene_numbers', '1'), ('revision', '2'), ('saved_at', '1600000000');
INSERT INTO title VALUES (0, 'Title', 'پرانا گھر', '0-4:b'), (1, 'Author', 'Nadia', '');
INSERT INTO blocks VALUES (0, 'scene_heading', 'اندرونی۔ گھر - رات', '', 0, 0),
                          (1, 'action', 'Dust on everything.', '0-4:i', 0, 0),
                          (2, 'character', 'NADIA', '', 0, 0),
                          (3, 'dialogue', 'Nobody came back.', '', 0, 1);
INSERT INTO notes VALUES (1, 'Shorten');
INSERT INTO tags VALUES (0, 'peacock');
INSERT INTO bookmarks VALUES (3);
INSERT INTO story_days VALUES (0, 2);
INSERT INTO revisions VALUES (1, 1);
INSERT INTO scene_numbers VALUES (0, '4');
INSERT INTO profiles VALUES (0, 'NADIA', 'The widow.');
INSERT INTO snapshots (created, label, script) VALUES (1500000000, 'First draft', X'00'),
                                                      (1500000100, 'Second draft', X'00');
INSERT INTO authors VALUES (1, 'someone');
INSERT INTO acts VALUES (0, 'Act One');

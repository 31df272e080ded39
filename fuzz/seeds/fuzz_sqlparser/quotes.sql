INSERT INTO T VALUES ('a;b', "c;d" /* e; */);
DROP TABLE A;;SET TERM !! ;
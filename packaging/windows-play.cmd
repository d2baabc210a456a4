@echo off
rem Plays the show with a Sound Blaster 16 set in BLASTER, as a DOS PC set up
rem for the card had it, and keeps the console open for the exit credits.
set BLASTER=A220 I5 D1
"%~dp0tessaly.exe" %*
pause

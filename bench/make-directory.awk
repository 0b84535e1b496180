# Writes a directory file of n entries (awk -v n=N) as the add dialogue stores them: name, phone,
# baud and hours filled to 20, 12, 5 and 25 columns, the board type unfilled, CR LF after each line.
# Every fiftieth number is local; the others have one of 100 area codes in turn (200 to 299), so that
# every hundredth board has area code 217; every hundredth board runs QUILLNET, which nothing else
# contains; the board in the middle is the only one called DELETE ME BOARD; five boards spread over
# the file (five in any file of ten or more) have area code 808 and run HERMIT, which no other board
# has.
BEGIN {
  split("BLUE IRON SILVER MIDNIGHT NORTHERN LOST HIGH ELECTRIC DARK GOLDEN", adjective, " ")
  split("DRAGON CASTLE HARBOR FORTRESS EAGLE CIRCUIT TOWER GARDEN", noun, " ")
  split("1200 2400 9600 14400 19200 28800", baud, " ")
  split("24 HRS 7 DAYS|6PM-8AM DAILY|WEEKENDS ONLY|10PM-6AM WEEKDAYS|24 HOURS EXCEPT MONDAYS", hours, "|")
  split("MOSSGATE MAXBOARD OPENLINE RIDGEBBS TANDNET", software, " ")
  for (i = 0; i < n; i++) {
    name = adjective[i % 10 + 1] " " noun[int(i / 10) % 8 + 1] " " int(i / 80) % 1000
    if (i == int(n / 2)) name = "DELETE ME BOARD"
    if (i % 50 == 7) phone = sprintf("*   555-%04d", i % 10000)
    else phone = sprintf("%d-555-%04d", 200 + i % 100, i % 10000)
    type = i % 100 == 42 ? "QUILLNET" : software[i % 5 + 1]
    if (i % int(n / 5) == int(n / 10)) { phone = sprintf("808-555-%04d", i % 10000); type = "HERMIT" }
    printf "%-20.20s  %s  %-5s  %-25s %s\r\n", name, phone, baud[i % 6 + 1], hours[i % 5 + 1], type
  }
}

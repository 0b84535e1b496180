/* The start-up yardstick: a small C program that sends the bytes of the door's first menu on
   descriptor 3 and ends. MENU_BYTES names the file of those bytes as a C initializer. */
#include <unistd.h>

static const unsigned char Menu[] = {
#include MENU_BYTES
};

int main(void) { return write(3, Menu, sizeof Menu) == (ssize_t)sizeof Menu ? 0 : 1; }

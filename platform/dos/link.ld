/* PHONEDOR.COM: one segment from offset 100h (the PSP below it), the code first, then data, the
   zeroed data and the stack. The program keeps exactly up to the stack's top. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)
STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1000;
SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  . = ALIGN(16);
  __stack_bottom = .;
  . += STACK_SIZE;
  __stack_top = .;
  __paragraphs = __stack_top / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.debug*) }
}
ASSERT(SIZEOF(.init_array) == 0, "a global object needs a start-up constructor")
ASSERT(__stack_top <= 0xFFF0, "the program does not fit one 64 KB segment")

// The start of PHONEDOR.COM and its entries from outside: the receive interrupt, DOS's Ctrl-C call
// (int 23h) and its critical-error call (int 24h). DOS starts a .COM with CS = DS = ES = SS at the
// program's segment; that stays so, and every entry here makes it so before any C++ runs.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        // Only 8086 instructions until the processor is known. FLAGS bits 12-15 always read 1 on an
        // 8086 and always 0 on a 286 in real mode; only a 386 or later keeps what was written.
        pushf
        pushf
        popw %ax
        andw $0x0FFF, %ax
        pushw %ax
        popf
        pushf
        popw %ax
        andw $0xF000, %ax
        cmpw $0xF000, %ax
        je no386
        movw $0xF000, %ax
        pushw %ax
        popf
        pushf
        popw %ax
        testw $0xF000, %ax
        jz no386
        popf
        cld
        // The word at PSP:2 is the first segment past the memory DOS gave the program.
        movw 2, %ax
        movw %cs, %bx
        subw %bx, %ax
        cmpw $__paragraphs, %ax
        jb nomemory
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb
        cli
        movl $__stack_top, %esp
        sti
        // Keep only what the program needs, image, data and stack, so that the board can run more.
        movw $__paragraphs, %bx
        movb $0x4A, %ah
        int $0x21
        calll DosMain

no386:  popf
        movw $no386text, %dx
        movw $(nomemorytext - no386text), %cx
        movb $1, %al
        jmp refuse
nomemory:
        movw $nomemorytext, %dx
        movw $(refusalsend - nomemorytext), %cx
        movb $8, %al
// The refusal goes to standard error, as every other message does: a board may send output away.
refuse: pushw %ax
        movw $2, %bx
        movb $0x40, %ah
        int $0x21
        popw %ax
        movb $0x4C, %ah
        int $0x21

no386text:    .ascii "PHONEDOR needs a 386 or later processor.\r\n"
nomemorytext: .ascii "Not enough memory for PHONEDOR.\r\n"
refusalsend:

// Saves the state of whatever was interrupted, 32-bit registers included, runs the line's routine on
// a stack of this program's own (the interrupted stack may be anyone's, DOS's too) and returns.
        .section .text.ReceiveInterruptEntry, "ax"
        .globl ReceiveInterruptEntry
ReceiveInterruptEntry:
        pushal
        pushw %ds
        pushw %es
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ss, %bx
        movl %esp, %ecx
        movw %ax, %ss
        movl $interrupt_stack_top, %esp
        pushl %ecx
        pushw %bx
        cld
        calll Uart8250Interrupt
        popw %bx
        popl %ecx
        movw %bx, %ss
        movl %ecx, %esp
        popw %es
        popw %ds
        popal
        iretw

// Ctrl-C or Ctrl-Break: DOS calls this in place of ending the program itself. It never returns, so
// it may take the top of the program's stack afresh.
        .section .text.BreakEntry, "ax"
        .globl BreakEntry
BreakEntry:
        cli
        movw %cs, %ax
        movw %ax, %ds
        movw %ax, %es
        movw %ax, %ss
        movl $__stack_top, %esp
        sti
        cld
        calll DosBreak

// A critical error, entered on DOS's own stack in the middle of a DOS call: only note it and answer
// "fail" (3), which DOS 3.3 allows for the handle calls; where it is not allowed, "ignore" (0).
        .section .text.CriticalErrorEntry, "ax"
        .globl CriticalErrorEntry
CriticalErrorEntry:
        movw %di, %cs:CriticalErrorDi
        movb $1, %cs:CriticalErrorPending
        movb $3, %al
        testb $0x08, %ah
        jnz 1f
        testb $0x20, %ah
        jz 1f
        movb $0, %al
1:      iretw

        .section .bss.CriticalError, "aw", @nobits
        .globl CriticalErrorDi, CriticalErrorPending
CriticalErrorDi:      .space 2
CriticalErrorPending: .space 1
        .section .bss.InterruptStack, "aw", @nobits
        .balign 4
        .space 512
interrupt_stack_top:
        .section .note.GNU-stack, "", @progbits

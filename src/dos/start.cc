// SPDX-License-Identifier: MIT
// The start of TRELVAN.EXE: its MZ header and the code that readies the
// machine for C++ and ends the program with main's status.
//
// The header asks for no relocations and puts CS and SS at the PSP's
// segment (-10h paragraphs from where DOS loads the program), IP at 100h and
// SP at the top of the segment; the sizes come from the linker script.
// DS and ES already hold the PSP's segment when DOS starts an .EXE.

asm(R"(
    .section .mzheader, "a"
    .ascii "MZ"
    .word __mz_last_page
    .word __mz_pages
    .word 0                 # relocations
    .word 2                 # header size in paragraphs
    .word __mz_extra        # memory wanted beyond the load module
    .word __mz_extra        # and no more, so that DOS keeps the rest
    .word 0xFFF0            # SS, relative to the load segment
    .word __stack_top       # SP
    .word 0                 # checksum
    .word _start            # IP
    .word 0xFFF0            # CS
    .word 0x1C              # relocation table (empty)
    .word 0                 # overlay
    .word 0, 0

    .section .text.start, "ax"
    .globl _start
_start:
    .code16
    # A 386 or later? An 8086 keeps flags bits 12-15 set, a 286 in real
    # mode keeps bits 12-14 clear; a 386 lets them be set.
    pushf
    pop %ax
    mov %ax, %cx
    or $0x7000, %ax
    and $0x7FFF, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %cx
    popf
    and $0xF000, %ax
    cmp $0x7000, %ax
    je 1f
    mov $__trelvan_not386, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4C01, %ax
    int $0x21
1:
    .code16gcc
    cld
    movl $__stack_top, %esp   # the 16-bit code addresses the stack through ESP
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movl $__init_array_start, %ebx
2:
    cmpl $__init_array_end, %ebx
    jae 3f
    calll *(%ebx)
    addl $4, %ebx
    jmp 2b
3:
    calll dosMain
    movb $0x4C, %ah
    int $0x21

    .section .rodata
__trelvan_not386:
    .ascii "TRELVAN needs a 386 or later.\r\n$"

    # The break handler (INT 23h), which DOS runs on Ctrl-C or Ctrl-Break
    # with its own DS. While trelvanCancellable is set it says so on
    # standard error and ends the program with status 1; otherwise IRET
    # tells DOS to go on as if nothing was typed.
    .text
    .code16
    .globl trelvanBreak
trelvanBreak:
    cmpb $0, %cs:trelvanCancellable
    jne 1f
    iret
1:
    push %cs
    pop %ds
    mov $0x4000, %ax
    mov $2, %bx
    mov $(kStoppedEnd - kStoppedText), %cx
    mov $kStoppedText, %dx
    int $0x21
    mov $0x4C01, %ax
    int $0x21
    .code16gcc

    .section .rodata
    .globl kStoppedText
kStoppedText:
    .ascii "\r\nTRELVAN: stopped by Ctrl-C; 123.SET was not opened\r\n"
kStoppedEnd:
    .byte 0
    .text
)");
